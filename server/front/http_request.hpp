#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvo::server {

// Header names and the tokens of their values compare without case, and only letters have case.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// One whole request, read and framed by the front, as the API serves it.
struct HttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order they came
    std::string body;                                          // after chunked decoding
    std::string peer;                                          // the client's IP address
    bool keep_alive = true;  // whether the client will send another request on the connection

    // The value of the first header of that name (in any case), or null.
    const std::string* Header(std::string_view name) const {
        const auto found = std::ranges::find_if(
            headers, [name](const auto& header) { return EqualsIgnoringCase(header.first, name); });
        return found == headers.end() ? nullptr : &found->second;
    }
};

// A JSON reply.
struct HttpReply {
    int status = 200;
    std::string body;
};

}  // namespace tuvo::server
