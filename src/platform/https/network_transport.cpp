/*
 * Sends an HTTP request over a fresh connection and returns the parsed reply, or nothing on
 * failure. Send checks the scheme, splits the server text and frames the request before it
 * connects, then writes the bytes and feeds what comes back to an HttpReplyReader. The shared
 * instance from httpTransport yields to an active override.
 */
#include "platform/https/network_transport.hpp"

#include <charconv>
#include <memory>

#include "platform/core/seam.hpp"
#include "platform/https/connection.hpp"
#include "platform/net/http_framing.hpp"

namespace tuvo {
namespace {

struct HostAndPort {
    std::string host;
    int port = 0;
};

// "host", "host:port" or "[v6 address]:port".
std::optional<HostAndPort> SplitServer(std::string_view server, int defaultPort) {
    HostAndPort parsed{.host = "", .port = defaultPort};
    std::string_view rest;
    if (server.starts_with('[')) {
        const std::size_t close = server.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parsed.host = server.substr(1, close - 1);
        rest = server.substr(close + 1);
    } else {
        const std::size_t colon = server.find(':');
        // Without a colon, substr(0, npos) keeps the whole text. An IPv6 address needs its
        // brackets: "::1" leaves an empty host and is refused below.
        parsed.host = server.substr(0, colon);
        rest = colon == std::string_view::npos ? "" : server.substr(colon);
    }
    if (!rest.empty()) {
        if (rest.front() != ':') return std::nullopt;
        const auto [end, error] =
            std::from_chars(rest.data() + 1, rest.data() + rest.size(), parsed.port);
        // The number must fill the rest: "80x" stops at the x, and a bare ":" has no digits, so
        // both are refused.
        if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    }
    if (parsed.host.empty() || parsed.port <= 0 || parsed.port > 65535) return std::nullopt;
    return parsed;
}

std::optional<HttpResponse> ReadReply(Connection& connection) {
    HttpReplyReader reader;
    char buffer[16 * 1024];
    for (std::size_t length; (length = connection.Read(buffer, sizeof buffer)) > 0;) {
        // Read gives 0 for an ended and a failed stream alike, so the loop cannot tell them apart
        // and leaves the verdict to Finish.
        if (!reader.Feed({buffer, length})) break;
    }
    return std::move(reader).Finish();
}

}  // namespace

std::optional<HttpResponse> NetworkTransport::Send(const HttpRequest& request) {
    const bool secure = request.scheme == "https";
    if (!secure && request.scheme != "http") return std::nullopt;
    const std::optional<HostAndPort> server = SplitServer(request.server, secure ? 443 : 80);
    const std::optional<std::string> wire = FrameRequest(request);
    if (!server || !wire) return std::nullopt;

    std::optional<TrustLocations> trust;
    // For plain HTTP this stays empty, so Connect gets nullptr and skips TLS.
    if (secure) trust = trust_ ? *trust_ : SystemTrust();
    const std::unique_ptr<Connection> connection =
        Connect(server->host, server->port, trust ? &*trust : nullptr);
    if (!connection || !connection->WriteAll(*wire)) return std::nullopt;
    return ReadReply(*connection);
}

HttpTransport& httpTransport() {
    static NetworkTransport real;
    return Current<HttpTransport>(real);
}

}  // namespace tuvo
