#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/https/connection.hpp"

namespace tuvo {
namespace {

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

// The first address of `host` that accepts a connection, as a blocking socket.
std::unique_ptr<Socket> ConnectTcp(const std::string& host, int port) {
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
        int result = -1;
        if (socket->valid()) {
            do {
                result = ::connect(socket->fd(), address->ai_addr, address->ai_addrlen);
            } while (result != 0 && errno == EINTR);
        }
        if (result == 0) connected = std::move(socket);
    }
    freeaddrinfo(found);
    return connected;
}

// Socket writes that fail with an error instead of raising SIGPIPE when the server has gone,
// which would end the whole program.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::size_t Receive(int fd, char* buffer, std::size_t size) {
    ssize_t received = 0;
    do {
        received = recv(fd, buffer, size, 0);
    } while (received < 0 && errno == EINTR);
    return received > 0 ? static_cast<std::size_t>(received) : 0;
}

class TcpConnection final : public Connection {
  public:
    explicit TcpConnection(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}
    bool WriteAll(std::string_view bytes) override { return SendAll(socket_->fd(), bytes); }
    std::size_t Read(char* buffer, std::size_t size) override {
        return Receive(socket_->fd(), buffer, size);
    }

  private:
    std::unique_ptr<Socket> socket_;
};

// OpenSSL's own socket BIO writes with write(2), which raises SIGPIPE; this one goes through
// SendAll and Receive. Its data is the descriptor.
int SocketOf(BIO* bio) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

int BioWrite(BIO* bio, const char* data, int length) {
    return SendAll(SocketOf(bio), {data, static_cast<std::size_t>(length)}) ? length : -1;
}

int BioRead(BIO* bio, char* buffer, int size) {
    return static_cast<int>(Receive(SocketOf(bio), buffer, static_cast<std::size_t>(size)));
}

long BioControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

BIO* NewSocketBio(int fd) {
    static BIO_METHOD* method = [] {
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket without SIGPIPE");
        BIO_meth_set_write(made, BioWrite);
        BIO_meth_set_read(made, BioRead);
        BIO_meth_set_ctrl(made, BioControl);
        BIO_meth_set_create(made, BioCreate);
        return made;
    }();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio) BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    return bio;
}

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SessionFree {
    void operator()(SSL* session) const { SSL_free(session); }
};
using ContextHandle = std::unique_ptr<SSL_CTX, ContextFree>;
using SessionHandle = std::unique_ptr<SSL, SessionFree>;

// A context that verifies the server against the authorities of `trust`, and only those. A file
// or directory that cannot be read adds no authority; verification then fails if no other holds
// the server's.
ContextHandle TrustingContext(const TrustLocations& trust) {
    ContextHandle context(SSL_CTX_new(TLS_client_method()));
    if (!context) return nullptr;
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    X509_STORE* store = SSL_CTX_get_cert_store(context.get());
    if (!trust.file.empty()) X509_STORE_load_file(store, trust.file.c_str());
    if (!trust.dirs.empty()) X509_STORE_load_path(store, trust.dirs.c_str());
    return context;
}

bool IsAddressLiteral(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The certificate must name the host: its DNS name (a wildcard standing for a whole label only),
// or its IP address when the host is one. Only a name goes into the handshake (SNI).
bool ExpectHost(SSL* session, const std::string& host) {
    X509_VERIFY_PARAM* check = SSL_get0_param(session);
    if (IsAddressLiteral(host)) return X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1;
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) == 1 &&
           SSL_set_tlsext_host_name(session, host.c_str()) == 1;
}

class TlsConnection final : public Connection {
  public:
    TlsConnection(std::unique_ptr<Socket> socket, ContextHandle context, SessionHandle session)
        : socket_(std::move(socket)), context_(std::move(context)), session_(std::move(session)) {}

    bool WriteAll(std::string_view bytes) override {
        while (!bytes.empty()) {
            const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
            const int written = SSL_write(session_.get(), bytes.data(), length);
            if (written <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        const int length = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        const int read = SSL_read(session_.get(), buffer, length);
        return read > 0 ? static_cast<std::size_t>(read) : 0;
    }

  private:
    std::unique_ptr<Socket> socket_;
    ContextHandle context_;
    SessionHandle session_;
};

std::unique_ptr<Connection> StartTls(std::unique_ptr<Socket> socket, const std::string& host,
                                     const TrustLocations& trust) {
    ContextHandle context = TrustingContext(trust);
    SessionHandle session(context ? SSL_new(context.get()) : nullptr);
    BIO* bio = session ? NewSocketBio(socket->fd()) : nullptr;
    if (!bio) return nullptr;
    SSL_set_bio(session.get(), bio, bio);  // the session owns the BIO from here
    const bool verified = ExpectHost(session.get(), host) && SSL_connect(session.get()) == 1 &&
                          SSL_get_verify_result(session.get()) == X509_V_OK &&
                          SSL_get0_peer_certificate(session.get()) != nullptr;
    // The reasons stay unread (the caller reports every failure alike); the thread's queue of
    // them is emptied for the next request.
    ERR_clear_error();
    if (!verified) return nullptr;
    return std::make_unique<TlsConnection>(std::move(socket), std::move(context),
                                           std::move(session));
}

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, int port,
                                    const TrustLocations* trust) {
    std::unique_ptr<Socket> socket = ConnectTcp(host, port);
    if (!socket) return nullptr;
    if (!trust) return std::make_unique<TcpConnection>(std::move(socket));
    return StartTls(std::move(socket), host, *trust);
}

}  // namespace tuvo
