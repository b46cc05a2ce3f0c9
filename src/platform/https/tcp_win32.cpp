/*
 * Opens a TCP stream through Winsock, which must be started before a name is resolved or a socket
 * made. ConnectTcp sees to that, then tries the resolved addresses in order and wraps the first
 * socket that connects in a TcpConnection. That object owns the handle from then on, and its
 * transfers are capped to fit Winsock's int lengths.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "platform/https/tcp.hpp"

namespace tuvo {
namespace {

// Winsock is started by the first connection and stays up until the process ends.
bool StartWinsock() {
    // The initializer runs once, even when several threads arrive together, and its result is
    // kept: after a failed start, later calls return false without another try.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

class Socket {
  public:
    explicit Socket(SOCKET handle) : handle_(handle) {}
    ~Socket() {
        if (handle_ != INVALID_SOCKET) closesocket(handle_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET handle() const { return handle_; }
    bool valid() const { return handle_ != INVALID_SOCKET; }

  private:
    SOCKET handle_;
};

class TcpConnection final : public Connection {
  public:
    explicit TcpConnection(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}

    bool WriteAll(std::string_view bytes) override {
        while (!bytes.empty()) {
            // A longer span goes in pieces: of 3,000,000,000 bytes, 2,147,483,647 are offered
            // first, and if all are taken the remaining 852,516,353 follow.
            const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
            const int sent = send(socket_->handle(), bytes.data(), length, 0);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Returns what one recv brings, possibly less than asked. The peer's close and an error both
    // give 0, so callers cannot tell them apart.
    std::size_t Read(char* buffer, std::size_t size) override {
        const int length = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        const int received = recv(socket_->handle(), buffer, length, 0);
        return received > 0 ? static_cast<std::size_t>(received) : 0;
    }

  private:
    std::unique_ptr<Socket> socket_;
};

}  // namespace

std::unique_ptr<Connection> ConnectTcp(const std::string& host, int port) {
    if (!StartWinsock()) return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return nullptr;
    }
    std::unique_ptr<Socket> connected;
    for (const addrinfo* address = found; address && !connected; address = address->ai_next) {
        auto socket = std::make_unique<Socket>(
            ::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
        if (socket->valid() && ::connect(socket->handle(), address->ai_addr,
                                         static_cast<int>(address->ai_addrlen)) == 0) {
            connected = std::move(socket);
        }
    }
    freeaddrinfo(found);
    if (!connected) return nullptr;
    return std::make_unique<TcpConnection>(std::move(connected));
}

}  // namespace tuvo
