#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/https/trust.hpp"

namespace tuvo {

// A byte stream to a server, closed when the object goes.
class Connection {
  public:
    virtual ~Connection() = default;
    // Sends all the bytes; false when the connection failed first.
    virtual bool WriteAll(std::string_view bytes) = 0;
    // Reads up to `size` bytes into `buffer`, waiting as long as it takes for the first one; 0 at
    // the end of the stream or when it failed.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A TCP connection to `host` (a name, or an IPv4 or IPv6 address without brackets) at `port`,
// trying every address the name resolves to in turn, with no proxy and no time limit. With
// `trust`, a TLS session runs over it: the host is named in the handshake (SNI) and the server's
// certificate chain must lead to an authority of `trust` and name the host, else the connection
// fails before a byte of the caller's is sent. nullptr on any failure.
std::unique_ptr<Connection> Connect(const std::string& host, int port, const TrustLocations* trust);

}  // namespace tuvo
