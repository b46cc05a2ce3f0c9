#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>

#include "platform/https/tls.hpp"

namespace tuvo {
namespace {

// The session reads and writes the records through the connection under it (whose writes raise
// no SIGPIPE, as OpenSSL's own socket BIO's would). The BIO's data is that connection.
Connection& StreamOf(BIO* bio) {
    return *static_cast<Connection*>(BIO_get_data(bio));
}

int BioWrite(BIO* bio, const char* data, int length) {
    return StreamOf(bio).WriteAll({data, static_cast<std::size_t>(length)}) ? length : -1;
}

int BioRead(BIO* bio, char* buffer, int size) {
    return static_cast<int>(StreamOf(bio).Read(buffer, static_cast<std::size_t>(size)));
}

long BioControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

BIO* NewStreamBio(Connection& stream) {
    static BIO_METHOD* method = [] {
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tuvo connection");
        BIO_meth_set_write(made, BioWrite);
        BIO_meth_set_read(made, BioRead);
        BIO_meth_set_ctrl(made, BioControl);
        BIO_meth_set_create(made, BioCreate);
        return made;
    }();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio) BIO_set_data(bio, &stream);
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
    TlsConnection(std::unique_ptr<Connection> stream, ContextHandle context, SessionHandle session)
        : stream_(std::move(stream)), context_(std::move(context)), session_(std::move(session)) {}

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
    std::unique_ptr<Connection> stream_;
    ContextHandle context_;
    SessionHandle session_;
};

}  // namespace

std::unique_ptr<Connection> StartTls(std::unique_ptr<Connection> stream, const std::string& host,
                                     const TrustLocations& trust) {
    ContextHandle context = TrustingContext(trust);
    SessionHandle session(context ? SSL_new(context.get()) : nullptr);
    BIO* bio = session ? NewStreamBio(*stream) : nullptr;
    if (!bio) return nullptr;
    SSL_set_bio(session.get(), bio, bio);  // the session owns the BIO from here
    const bool verified = ExpectHost(session.get(), host) && SSL_connect(session.get()) == 1 &&
                          SSL_get_verify_result(session.get()) == X509_V_OK &&
                          SSL_get0_peer_certificate(session.get()) != nullptr;
    // The reasons stay unread (the caller reports every failure alike); the thread's queue of
    // them is emptied for the next request.
    ERR_clear_error();
    if (!verified) return nullptr;
    return std::make_unique<TlsConnection>(std::move(stream), std::move(context),
                                           std::move(session));
}

}  // namespace tuvo
