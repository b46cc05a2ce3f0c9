#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvo {

// The methods the API uses; POST and PUT carry a body.
enum class HttpMethod { Get, Post, Put, Delete };

constexpr std::string_view MethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "";
}

constexpr bool CarriesBody(HttpMethod method) {
    return method == HttpMethod::Post || method == HttpMethod::Put;
}

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string scheme;  // "https"
    std::string server;  // host, optionally ":port"
    std::string target;  // path and query, already percent-encoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;  // POST and PUT only, possibly empty; Content-Type is a header
};

struct HttpResponse {
    int status = 0;
    std::string body;  // what was read, also when the body was cut off
};

// Sends one request on a new connection (no proxy, no keep-alive, no time limit, certificate and
// host name verified). nullopt when no reply status was received.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    virtual std::optional<HttpResponse> Send(const HttpRequest& request) = 0;
};

}  // namespace tuvo
