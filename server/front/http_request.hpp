#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvo::server {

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
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        const auto same = [&](const auto& header) {
            return std::ranges::equal(header.first, name,
                                      [&](char a, char b) { return lower(a) == lower(b); });
        };
        const auto found = std::ranges::find_if(headers, same);
        return found == headers.end() ? nullptr : &found->second;
    }
};

// A JSON reply.
struct HttpReply {
    int status = 200;
    std::string body;
};

}  // namespace tuvo::server
