// The serve subcommand: the API over HTTPS until SIGINT or SIGTERM.
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "server/admin/commands.hpp"
#include "server/api/api_server.hpp"
#include "server/front/connection_front.hpp"
#include "server/store/log.hpp"

namespace tuvo::server {

namespace {

constexpr std::int64_t kDefaultThreads = 64;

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

using TlsContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

// TLS 1.2 or later with the given certificate chain and key, for non-blocking sockets.
TlsContext MakeTls(const std::string& cert, const std::string& key) {
    TlsContext context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (!context) throw std::runtime_error("cannot set up TLS");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Replies leave in as many writes as the socket takes; idle connections keep no buffers.
    SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE |
                                        SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                        SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(context.get(), cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context.get()) != 1) {
        throw std::runtime_error("cannot use the certificate " + cert + " with the key " + key);
    }
    return context;
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGUSR1}) sigaddset(&signals, signal);
    return signals;
}

// Stops the service on SIGINT or SIGTERM. The signals are blocked in every thread (block them
// before the first thread starts) and taken by one watcher thread with sigwait, so stopping
// runs as ordinary code, not in a handler.
class SignalStopper {
  public:
    static void BlockSignals() {
        const sigset_t signals = StopSignals();
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }

    explicit SignalStopper(ConnectionFront& front) : signals_(StopSignals()) {
        watcher_ = std::thread([this, &front] {
            int signal = 0;
            sigwait(&signals_, &signal);
            if (signal != SIGUSR1) {
                LogLine("stopping on signal " + std::to_string(signal));
                front.Stop();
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

    const TlsContext tls = MakeTls(cert, key);
    // A client that leaves sends no signal that ends the service.
    ::signal(SIGPIPE, SIG_IGN);
    // Before any other thread starts, so that every thread inherits the blocked signals.
    SignalStopper::BlockSignals();

    Database database(flags.Required("db"));
    ServiceContext context{database,
                           TokenIssuer::FromDatabase(*database.Connect()),
                           PasswordHasher(Pbkdf2Iterations(flags)),
                           Outbox(outbox),
                           UsageMeter(database),
                           {},
                           {}};
    ApiServer api(context);
    RequestProcessor processor;
    processor.set_keep_alive_max_count(FrontLimits{}.keep_alive_requests);
    processor.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(FrontLimits{}.keep_alive_idle).count());
    api.Install(processor);

    ConnectionFront front(
        *tls, FrontLimits{},
        {.serve = [&processor](httplib::Stream& stream, bool last,
                               bool& closed) { processor.Serve(stream, last, closed); },
         .refuse =
             [&api](std::string_view method, std::string_view target, int status,
                    std::chrono::steady_clock::duration elapsed) {
                 return api.Refuse(method, target, status, elapsed);
             }},
        threads);
    front.Listen(address.host, address.port);
    SignalStopper stopper(front);
    LogLine("listening on https://" + flags.Required("listen") + std::string(kApiRoot));
    front.Run();
    LogLine("stopped");
    return 0;
}

}  // namespace tuvo::server
