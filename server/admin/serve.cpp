// The serve subcommand: the API over HTTPS until SIGINT or SIGTERM.
#include <filesystem>
#include <optional>

#include "server/admin/commands.hpp"
#include "server/api/api_server.hpp"
#include "server/front/http_front.hpp"
#include "server/store/heap.hpp"
#include "server/store/log.hpp"

namespace tuvo::server {

namespace {

constexpr std::int64_t kDefaultThreads = 64;

struct ListenAddress {
    std::string host;
    int port = 0;
};

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:8443" gives "[::1]" and "8443",
// and the brackets are then taken off to leave "::1". Text without a colon, or with nothing before
// it, is refused.
ListenAddress ParseListen(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw UsageError("--listen takes HOST:PORT, not \"" + text + "\"");
    }
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // An empty port, as in "localhost:", fails in ParseInteger, and so does port 0.
    return {host, static_cast<int>(
                      ParseInteger(text.substr(colon + 1), "the port of --listen", 1, 65535))};
}

}  // namespace

int RunServe(const Flags& flags) {
    const ListenAddress address = ParseListen(flags.Required("listen"));
    const std::string& cert = flags.Required("cert");
    const std::string& key = flags.Required("key");
    // The range 1 to 1024 is checked before the cast, so no negative number can turn into a huge
    // unsigned one.
    const std::size_t threads =
        static_cast<std::size_t>(flags.Integer("threads", 1, 1024).value_or(kDefaultThreads));
    std::optional<std::filesystem::path> outbox;
    if (auto directory = flags.Optional("outbox")) outbox = *directory;

    MapLargeBlocksApart();
    Database database(flags.Required("db"));
    // The order of these locals matters: the context refers to the database, the ApiServer to the
    // context, and the front's callbacks to both api and context. Locals are destroyed in reverse,
    // so the front goes first and its callbacks never outlive what they capture.
    ServiceContext context{database,
                           TokenIssuer::FromDatabase(*database.Connect()),
                           PasswordHasher(Pbkdf2Iterations(flags)),
                           Outbox(outbox),
                           UsageMeter(database),
                           {},
                           {},
                           {}};
    ApiServer api(context);
    // The front knows the API only through these three callbacks: serve for requests it could
    // read, refuse for those it turns away with a status, and stopping for the signal that ends
    // the run.
    HttpFront front(cert, key, FrontLimits{},
                    {.serve = [&api](const HttpRequest& request) { return api.Serve(request); },
                     .refuse =
                         [&api](std::string_view method, std::string_view target, int status,
                                std::chrono::steady_clock::duration elapsed) {
                             return api.Refuse(method, target, status, elapsed);
                         },
                     .stopping =
                         [&context](int signal) {
                             LogLine("stopping on signal " + std::to_string(signal));
                             context.hashing.Close();
                         }},
                    threads);
    front.Listen(address.host, address.port);
    // Logged once Listen has returned, so an exception from it leaves no such line. The address
    // appears as typed, brackets included.
    LogLine("listening on https://" + flags.Required("listen") + std::string(kApiRoot));
    // Holds this thread until the service stops; "stopped" is logged only after a normal return.
    front.Run();
    LogLine("stopped");
    return 0;
}

}  // namespace tuvo::server
