#include "server/api/api_server.hpp"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/net/request_credentials.hpp"
#include "server/api/auth.hpp"
#include "server/front/request_framing.hpp"
#include "server/store/api_error.hpp"
#include "server/store/clock.hpp"
#include "server/store/log.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;
using SteadyTime = std::chrono::steady_clock::time_point;

constexpr int kMaxJsonDepth = 32;

// httplib gives a request no slot of its own; its start time is kept per thread, as one
// worker thread runs a request from the pre-routing hook to the logger.
thread_local std::optional<SteadyTime> request_start;

std::vector<RoutePattern> PatternsOf(std::span<const Route> routes) {
    std::vector<RoutePattern> patterns;
    for (const Route& route : routes) patterns.push_back(route.pattern);
    return patterns;
}

void Reply(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                         "application/json");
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

Credentials CredentialsOf(const httplib::Request& request) {
    return {request.get_header_value(credential_header::kKey),
            request.get_header_value(credential_header::kTimestamp),
            request.get_header_value(credential_header::kSignature),
            request.get_header_value(credential_header::kToken)};
}

// Texts for the refusals made before a request reaches the dispatcher.
std::string StatusText(int status) {
    static constexpr std::pair<int, const char*> kTexts[] = {
        {400, "Bad request"},
        {404, "Not found"},
        {405, "Method not allowed"},
        {408, "Request timeout"},
        {413, "Request body too large"},
        {414, "Request path too long"},
        {415, "Request bodies are taken without Content-Encoding"},
        {416, "Range not satisfiable"},
        {431, "Request headers too large"},
        {500, "Internal server error"},
        {501, "Only chunked Transfer-Encoding is supported"},
    };
    for (const auto& [code, text] : kTexts) {
        if (code == status) return text;
    }
    return "HTTP status " + std::to_string(status);
}

bool CarriesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

}  // namespace

ApiServer::ApiServer(ServiceContext& context)
    : context_(context), router_(kApiRoot, PatternsOf(ApiRoutes())) {}

void ApiServer::Install(httplib::Server& server) {
    const httplib::Server::Handler handle = [this](const httplib::Request& request,
                                                   httplib::Response& response) {
        Handle(request, response);
    };
    server.Get(".*", handle);
    server.Delete(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Patch(".*", handle);
    server.Options(".*", handle);
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        request_start = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Requests that httplib itself refuses (malformed, too large) still answer in JSON.
    const httplib::Server::HandlerWithResponse fill_error = [](const httplib::Request&,
                                                               httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Reply(response, response.status, {{"error", StatusText(response.status)}});
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(fill_error);
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        Log(request, response);
    });
}

void ApiServer::Handle(const httplib::Request& request, httplib::Response& response) {
    try {
        Reply(response, 200, Dispatch(request));
    } catch (const ApiError& error) {
        Reply(response, error.Status(), {{"error", error.what()}});
    } catch (const std::exception& error) {
        LogLine(std::string("internal error: ") + error.what());
        Reply(response, 500, {{"error", "Internal server error"}});
    }
}

json ApiServer::Dispatch(const httplib::Request& request) {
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
    return route.handler(Call{context_, *db, match.params, body, account ? &*account : nullptr, now,
                              request.remote_addr});
}

namespace {

// Which kind of credential a request carried, never its value.
const char* CredentialKind(const httplib::Request& request) {
    if (request.has_header(credential_header::kKey)) return "signed";
    if (request.has_header(credential_header::kToken)) return "token";
    return "anonymous";
}

std::string Milliseconds(std::chrono::steady_clock::duration elapsed) {
    const std::chrono::duration<double, std::milli> ms = elapsed;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms.count());
    return text;
}

}  // namespace

void ApiServer::Log(const httplib::Request& request, const httplib::Response& response) const {
    std::string elapsed = "-";
    if (request_start) {
        elapsed = Milliseconds(std::chrono::steady_clock::now() - *request_start);
        request_start.reset();
    }
    LogRequest(request.method, request.target, response.status, elapsed, CredentialKind(request));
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
    LogLine(std::string(method) + " " + router_.LoggablePath(target) + " " +
            std::to_string(status) + " " + elapsed + "ms " + std::string(credentials));
}

}  // namespace tuvo::server
