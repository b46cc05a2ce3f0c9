/*
 * Resolves a host name and opens a TCP stream to it, trying the resolved addresses until one
 * connects. ConnectTcp keeps the first Socket whose connect succeeds, while a failed one closes
 * its descriptor at the end of its loop pass. The winner moves into TcpConnection, which sends and
 * receives on it and closes it when destroyed.
 */
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/https/tcp.hpp"

namespace tuvo {
namespace {

// Sole owner of a descriptor, negative for none. Copying is deleted because two owners would close
// the same number twice.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

class TcpConnection final : public Connection {
  public:
    explicit TcpConnection(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}

    // Writes fail with an error instead of raising SIGPIPE when the server has gone, which would
    // end the whole program.
    bool WriteAll(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t sent = send(socket_->fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            // send may take only part: with 10 bytes offered and 4 taken, the next pass offers the
            // remaining 6.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        ssize_t received = 0;
        do {
            received = recv(socket_->fd(), buffer, size, 0);
        } while (received < 0 && errno == EINTR);
        return received > 0 ? static_cast<std::size_t>(received) : 0;
    }

  private:
    std::unique_ptr<Socket> socket_;
};

}  // namespace

std::unique_ptr<Connection> ConnectTcp(const std::string& host, int port) {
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
        auto socket = std::make_unique<Socket>(::socket(
            address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
        // Stays -1 when no socket could be made, so the loop moves on to the next address.
        int result = -1;
        if (socket->valid()) {
            do {
                result = ::connect(socket->fd(), address->ai_addr, address->ai_addrlen);
            } while (result != 0 && errno == EINTR);
        }
        if (result == 0) connected = std::move(socket);
    }
    // The loop's address points into this list, so it is freed only afterwards, ahead of both
    // returns.
    freeaddrinfo(found);
    if (!connected) return nullptr;
    return std::make_unique<TcpConnection>(std::move(connected));
}

}  // namespace tuvo
