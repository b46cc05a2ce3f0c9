#pragma once

#include <string>
#include <string_view>

#include "platform/json/json_tree.hpp"

namespace tuvo {

// The envelope of every API call: Success only for HTTP status 200.
struct ApiResult {
    bool Success = false;
    std::string Message;
    JsonTree Data;
};

// One path segment with everything but RFC 3986 unreserved characters percent-encoded, so that
// names typed by the user (company, key, project, code) cannot reach another endpoint.
std::string PathSegment(std::string_view text);

// The transport: one HTTPS request to the API base + path, reduced to an ApiResult.
ApiResult DoRequest(const std::string& path, const std::string& method, const std::string& body,
                    const std::string& token, const std::string& key, const std::string& secret);

// The request runner: progress indicator, worker thread, hand-over of the result. A failure whose
// Message is exactly "Trial expired" ends the process with the upgrade message.
ApiResult Do(const std::string& path, const std::string& method, const JsonTree& body,
             bool authenticated);
ApiResult DoGet(const std::string& path);
ApiResult DoGetAnon(const std::string& path);
ApiResult DoDelete(const std::string& path);
ApiResult DoPostBody(const std::string& path, const JsonTree& body);
ApiResult DoPutBody(const std::string& path, const JsonTree& body);

// The API access check of the setup wizard: a signed ping with its own indicator; prints the
// outcome and gives true when the service answered with status 200.
bool TestConnection(const std::string& company, const std::string& key, const std::string& secret);

}  // namespace tuvo
