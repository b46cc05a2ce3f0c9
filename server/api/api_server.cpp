#include "server/api/api_server.hpp"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/net/request_credentials.hpp"
#include "server/api/auth.hpp"
#include "server/store/api_error.hpp"
#include "server/store/clock.hpp"
#include "server/store/heap.hpp"
#include "server/store/log.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;
constexpr int kMaxJsonDepth = 32;
// A reply this long (the largest accounts' listings) gives back the memory that making it took.
constexpr std::size_t kLongReply = 64 * 1024;

std::vector<RoutePattern> PatternsOf(std::span<const Route> routes) {
    std::vector<RoutePattern> patterns;
    for (const Route& route : routes) patterns.push_back(route.pattern);
    return patterns;
}

std::string Serialize(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

HttpReply Reply(int status, const json& body) {
    return {status, Serialize(body)};
}

// The body of the 200 reply, whichever form the handler gives it in.
std::string Run(const Handler& handler, const Call& call) {
    if (const auto* text = std::get_if<TextHandler>(&handler)) return (*text)(call);
    return Serialize(std::get<JsonHandler>(handler)(call));
}

// An empty body reads as {}. Nesting is capped so a hostile body cannot exhaust the stack.
json ParseBody(const std::string& text) {
    if (text.empty()) return json::object();
    json body;
    try {
        body = json::parse(text, [](int depth, json::parse_event_t, json&) {
            if (depth > kMaxJsonDepth) throw ApiError(400, "The request body is nested too deeply");
            return true;
        });
    } catch (const json::exception&) {
        throw ApiError(400, "The request body is not valid JSON");
    }
    if (!body.is_object()) throw ApiError(400, "The request body must be a JSON object");
    return body;
}

std::string HeaderValue(const HttpRequest& request, std::string_view name) {
    const std::string* value = request.Header(name);
    return value == nullptr ? std::string() : *value;
}

Credentials CredentialsOf(const HttpRequest& request) {
    return {HeaderValue(request, credential_header::kKey),
            HeaderValue(request, credential_header::kTimestamp),
            HeaderValue(request, credential_header::kSignature),
            HeaderValue(request, credential_header::kToken)};
}

// Texts for the refusals of requests that are not served.
std::string StatusText(int status) {
    static constexpr std::pair<int, const char*> kTexts[] = {
        {400, "Bad request"},
        {404, "Not found"},
        {405, "Method not allowed"},
        {408, "Request timeout"},
        {413, "Request body too large"},
        {414, "Request path too long"},
        {415, "Request bodies are taken without Content-Encoding"},
        {431, "Request headers too large"},
        {500, "Internal server error"},
        {501, "Only chunked Transfer-Encoding is supported"},
        {503, "The service is stopping"},
    };
    for (const auto& [code, text] : kTexts) {
        if (code == status) return text;
    }
    return "HTTP status " + std::to_string(status);
}

// A write that found no room on the disk is the service's state, not a fault: 503 with a text
// that says so. Anything else is a fault, logged.
HttpReply FailureReply(const std::exception& error) {
    const auto* sql = dynamic_cast<const SqlError*>(&error);
    if (sql != nullptr && sql->IsFull()) {
        LogLine(std::string("storage full: ") + error.what());
        return Reply(503, {{"error", kStorageFull}});
    }
    LogLine(std::string("internal error: ") + error.what());
    return Reply(500, {{"error", "Internal server error"}});
}

bool CarriesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

// Which kind of credential a request carried, never its value.
const char* CredentialKind(const HttpRequest& request) {
    if (request.Header(credential_header::kKey) != nullptr) return "signed";
    if (request.Header(credential_header::kToken) != nullptr) return "token";
    return "anonymous";
}

std::string Milliseconds(std::chrono::steady_clock::duration elapsed) {
    const std::chrono::duration<double, std::milli> ms = elapsed;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms.count());
    return text;
}

}  // namespace

ApiServer::ApiServer(ServiceContext& context)
    : context_(context), router_(kApiRoot, PatternsOf(ApiRoutes())) {}

HttpReply ApiServer::Serve(const HttpRequest& request) const {
    const auto start = std::chrono::steady_clock::now();
    HttpReply reply;
    try {
        reply = {200, Dispatch(request)};
    } catch (const ApiError& error) {
        reply = Reply(error.Status(), {{"error", error.what()}});
    } catch (const std::exception& error) {
        reply = FailureReply(error);
    }
    LogRequest(request.method, request.target, reply.status,
               Milliseconds(std::chrono::steady_clock::now() - start), CredentialKind(request));
    return reply;
}

std::string ApiServer::Dispatch(const HttpRequest& request) const {
    RouteMatch match = router_.Match(request.method, request.target);
    switch (match.outcome) {
        case RouteOutcome::kNotFound:
            throw ApiError(404, "Not found");
        case RouteOutcome::kMethodNotAllowed:
            throw ApiError(405, "Method not allowed");
        case RouteOutcome::kBadPath:
            throw ApiError(400, "Malformed percent escape in the path");
        case RouteOutcome::kFound:
            break;
    }
    const Route& route = ApiRoutes()[match.index];
    const json body = CarriesBody(request.method) ? ParseBody(request.body) : json::object();
    const std::int64_t now = UnixNow();
    auto db = context_.database.Connect();
    std::optional<Account> account;
    if (route.access == Access::kAccount) {
        account = Authenticate(*db, context_.tokens, CredentialsOf(request),
                               match.params.Get("company"), now);
        context_.usage.Admit(*db, *account, now);
    }
    std::string reply = Run(route.handler, Call{context_, *db, match.params, body,
                                                account ? &*account : nullptr, now, request.peer});
    // A long listing has filled the connection's page cache and the heaps with what it read: that
    // goes back now, so a burst of them leaves the service as small as it was before.
    if (reply.size() >= kLongReply) {
        db->ReleaseCache();
        ReturnFreeMemory();
    }
    return reply;
}

std::string ApiServer::Refuse(std::string_view method, std::string_view target, int status,
                              std::chrono::steady_clock::duration elapsed) const {
    // The head may not have been read, so which credentials came is unknown.
    LogRequest(method.empty() ? "-" : method, target.empty() ? "-" : target, status,
               Milliseconds(elapsed), "-");
    return json{{"error", StatusText(status)}}.dump();
}

void ApiServer::LogRequest(std::string_view method, std::string_view target, int status,
                           const std::string& elapsed, std::string_view credentials) const {
    LogLine(Printable(method) + " " + router_.LoggablePath(target) + " " + std::to_string(status) +
            " " + elapsed + "ms " + std::string(credentials));
}

}  // namespace tuvo::server
