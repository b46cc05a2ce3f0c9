#include "platform/https/network_transport.hpp"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <memory>

namespace tuvo {
namespace {

// The library has no "no limit" setting and turns a limit into milliseconds in an int, so this is
// the largest round figure that fits: 24 days.
constexpr auto kNoTimeLimit = std::chrono::hours(24 * 24);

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
        parsed.host = server.substr(0, colon);
        rest = colon == std::string_view::npos ? "" : server.substr(colon);
    }
    if (!rest.empty()) {
        if (rest.front() != ':') return std::nullopt;
        const auto [end, error] =
            std::from_chars(rest.data() + 1, rest.data() + rest.size(), parsed.port);
        if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    }
    if (parsed.host.empty() || parsed.port <= 0 || parsed.port > 65535) return std::nullopt;
    return parsed;
}

// httplib reads one CA file or one directory, and falls back to OpenSSL's defaults (which read
// the whole system bundle) when given neither; the file is therefore loaded here when both apply.
void Trust(httplib::SSLClient& client, const TrustLocations& trust) {
    if (trust.dirs.empty()) {
        client.set_ca_cert_path(trust.file, "");
        return;
    }
    if (!trust.file.empty()) {
        SSL_CTX_load_verify_locations(client.ssl_context(), trust.file.c_str(), nullptr);
    }
    client.set_ca_cert_path("", trust.dirs);
}

std::unique_ptr<httplib::ClientImpl> MakeClient(const HttpRequest& request,
                                                const TrustLocations& trust) {
    const bool secure = request.scheme == "https";
    if (!secure && request.scheme != "http") return nullptr;
    const std::optional<HostAndPort> server = SplitServer(request.server, secure ? 443 : 80);
    if (!server) return nullptr;
    std::unique_ptr<httplib::ClientImpl> client;
    if (secure) {
        auto tls = std::make_unique<httplib::SSLClient>(server->host, server->port);
        if (!tls->is_valid()) return nullptr;
        tls->enable_server_certificate_verification(true);
        Trust(*tls, trust);
        client = std::move(tls);
    } else {
        client = std::make_unique<httplib::ClientImpl>(server->host, server->port);
    }
    client->set_keep_alive(false);
    client->set_follow_location(false);
    client->set_connection_timeout(kNoTimeLimit);
    client->set_read_timeout(kNoTimeLimit);
    client->set_write_timeout(kNoTimeLimit);
    return client;
}

}  // namespace

std::optional<HttpResponse> NetworkTransport::Send(const HttpRequest& request) {
    const std::unique_ptr<httplib::ClientImpl> client =
        MakeClient(request, trust_ ? *trust_ : SystemTrust());
    if (!client) return std::nullopt;

    httplib::Request outgoing;
    outgoing.method = std::string(MethodName(request.method));
    outgoing.path = request.target;
    for (const auto& [name, value] : request.headers) outgoing.headers.emplace(name, value);
    if (request.body) outgoing.body = *request.body;

    // The body is taken as it arrives, and the library sets the status as soon as the status line
    // is read, so a body cut off mid-read still gives the status and what was read (the library
    // itself would drop the whole reply on a read failure). Past the cap the receiver stops the
    // read, and the reply counts as not received.
    std::string body;
    bool too_large = false;
    outgoing.content_receiver = [&body, &too_large](const char* data, std::size_t length,
                                                    std::uint64_t, std::uint64_t) {
        too_large = length > kMaxReplyBytes - body.size();
        if (!too_large) body.append(data, length);
        return !too_large;
    };
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    client->send(outgoing, response, error);
    if (response.status <= 0 || too_large) return std::nullopt;  // no status line, or no end
    return HttpResponse{.status = response.status, .body = std::move(body)};
}

}  // namespace tuvo
