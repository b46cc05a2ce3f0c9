/*
 * Opens a TCP connection and, when trust locations are given, passes its ownership to StartTls to
 * run TLS over it.
 */
#include "platform/https/connection.hpp"

#include "platform/https/tcp.hpp"
#include "platform/https/tls.hpp"

namespace tuvo {

std::unique_ptr<Connection> Connect(const std::string& host, int port,
                                    const TrustLocations* trust) {
    std::unique_ptr<Connection> tcp = ConnectTcp(host, port);
    if (!tcp || !trust) return tcp;
    return StartTls(std::move(tcp), host, *trust);
}

}  // namespace tuvo
