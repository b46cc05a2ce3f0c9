#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http_transport.hpp"
#include "platform/net/json_tree.hpp"

namespace tuvo {

// The envelope of every API call: Success only for HTTP status 200.
struct ApiResult {
    bool Success = false;
    std::string Message;
    JsonTree Data;
};

// One path segment with everything but RFC 3986 unreserved characters percent-encoded, so that
// names typed by the user (company, key, project, code) cannot reach another endpoint. The dots of
// a "." or ".." segment are encoded too, so that no one on the way reads it as a step up.
std::string PathSegment(std::string_view text);

// What a request is sent with: the key pair signs it; without a key the token, if any, is sent.
struct Credentials {
    std::string token;
    std::string key;
    std::string secret;
};

// The transport: one HTTPS request to the API base + path, reduced to an ApiResult.
ApiResult DoRequest(const std::string& path, HttpMethod method, const std::string& body,
                    const Credentials& credentials);

// Where the API lives: every API path is appended to `basePath` on `scheme`://`server`.
struct ApiBase {
    std::string scheme;
    std::string server;
    std::string basePath;
};

// The endpoint fixed in the build, with the base path "/v1".
ApiBase BuiltInApiBase();

// DoRequest against the given API base (DoRequest uses BuiltInApiBase()).
ApiResult DoRequestAt(const ApiBase& base, const std::string& path, HttpMethod method,
                      const std::string& body, const Credentials& credentials);

// The HTTP request of one API call, signed (when a key is given) for the time `now`. nullopt when
// base and path give no valid URL.
std::optional<HttpRequest> BuildApiRequest(const ApiBase& base, const std::string& path,
                                           HttpMethod method, const std::string& body,
                                           const Credentials& credentials,
                                           std::chrono::system_clock::time_point now);

// The reply (nullopt: no reply at all) reduced to an ApiResult; `path` names the call in the
// "Bad API response for " text.
ApiResult ReduceReply(std::optional<HttpResponse> reply, std::string_view path);

// The request runner: progress indicator, worker thread, hand-over of the result. A failure whose
// Message is exactly "Trial expired" ends the process with the upgrade message.
ApiResult Do(const std::string& path, HttpMethod method, const JsonTree& body, bool authenticated);
ApiResult DoGet(const std::string& path);
ApiResult DoGetAnon(const std::string& path);
ApiResult DoDelete(const std::string& path);
ApiResult DoPostBody(const std::string& path, const JsonTree& body);
ApiResult DoPutBody(const std::string& path, const JsonTree& body);

// The API access check of the setup wizard: a signed ping with its own indicator; prints the
// outcome and gives true when the service answered with status 200.
bool TestConnection(const std::string& company, const std::string& key, const std::string& secret);

// What the access check prints once its indicator line is blanked.
std::string ConnectionReportText(const ApiResult& result);

}  // namespace tuvo
