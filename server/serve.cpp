// The serve subcommand: the API over HTTPS until SIGINT or SIGTERM.
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <thread>

#include "api_server.hpp"
#include "commands.hpp"
#include "log.hpp"

namespace tuvo::server {

namespace {

constexpr std::int64_t kDefaultThreads = 64;
// A client keeping its connection open (a load generator, say) may send this many requests
// on it before the service closes it.
constexpr std::size_t kKeepAliveMaxRequests = 10'000;

struct ListenAddress {
    std::string host;
    int port = 0;
};

ListenAddress ParseListen(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw UsageError("--listen takes HOST:PORT, not \"" + text + "\"");
    }
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return {host, static_cast<int>(
                      ParseInteger(text.substr(colon + 1), "the port of --listen", 1, 65535))};
}

// TLS 1.2 or later with the given certificate chain and key.
std::function<bool(SSL_CTX&)> TlsSetup(const std::string& cert, const std::string& key) {
    return [cert, key](SSL_CTX& context) {
        SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
        SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        return SSL_CTX_use_certificate_chain_file(&context, cert.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&context, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_check_private_key(&context) == 1;
    };
}

// Stops the server on SIGINT or SIGTERM. The signals are blocked in every thread and taken
// by one watcher thread with sigwait, so stopping runs as ordinary code, not in a handler.
class SignalStopper {
  public:
    explicit SignalStopper(httplib::Server& server) {
        sigemptyset(&signals_);
        for (int signal : {SIGINT, SIGTERM, SIGUSR1}) sigaddset(&signals_, signal);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        watcher_ = std::thread([this, &server] {
            int signal = 0;
            sigwait(&signals_, &signal);
            if (signal != SIGUSR1) {
                LogLine("stopping on signal " + std::to_string(signal));
                server.stop();
            }
        });
    }
    SignalStopper(const SignalStopper&) = delete;
    SignalStopper& operator=(const SignalStopper&) = delete;
    // SIGUSR1 releases the watcher when the server ended on its own.
    ~SignalStopper() {
        pthread_kill(watcher_.native_handle(), SIGUSR1);
        watcher_.join();
    }

  private:
    sigset_t signals_{};
    std::thread watcher_;
};

}  // namespace

int RunServe(const Flags& flags) {
    const ListenAddress address = ParseListen(flags.Required("listen"));
    const std::string& cert = flags.Required("cert");
    const std::string& key = flags.Required("key");
    const std::size_t threads =
        static_cast<std::size_t>(flags.Integer("threads", 1, 1024).value_or(kDefaultThreads));
    std::optional<std::filesystem::path> outbox;
    if (auto directory = flags.Optional("outbox")) outbox = *directory;

    httplib::SSLServer server(TlsSetup(cert, key));
    if (!server.is_valid()) {
        throw std::runtime_error("cannot use the certificate " + cert + " with the key " + key);
    }
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_keep_alive_max_count(kKeepAliveMaxRequests);
    // A reply leaves in more than one write; with Nagle's algorithm the last one waits for the
    // client's delayed acknowledgement, some 40 ms on every request.
    server.set_tcp_nodelay(true);

    // httplib's default socket options set SO_REUSEPORT, which would let a second service bind
    // the same port and take a share of its connections; SO_REUSEADDR alone restarts cleanly.
    int listening_socket = -1;
    server.set_socket_options([&listening_socket](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening_socket = socket;
    });

    // Before any other thread starts, so that every thread inherits the blocked signals.
    SignalStopper stopper(server);

    Database database(flags.Required("db"));
    ServiceContext context{database, TokenIssuer::FromDatabase(*database.Connect()),
                           PasswordHasher(Pbkdf2Iterations(flags)), Outbox(outbox),
                           UsageMeter(database)};
    ApiServer api(context);
    api.Install(server);

    if (!server.bind_to_port(address.host, address.port)) {
        throw std::runtime_error("cannot listen on " + address.host + ":" +
                                 std::to_string(address.port) + " (is the port in use?)");
    }
    // httplib listens with a backlog of 5, too short for a burst of new connections; listen()
    // again only lengthens the queue.
    ::listen(listening_socket, SOMAXCONN);
    LogLine("listening on https://" + flags.Required("listen") + std::string(kApiRoot));
    server.listen_after_bind();
    LogLine("stopped");
    return 0;
}

}  // namespace tuvo::server
