#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tuvo {

// The request target for `path` appended as text to `basePath`: a blank or any other byte that may
// not appear in a URL is percent-encoded, "?" starts the query, "#" and what follows are dropped.
// nullopt when the result is no valid URL: a "%" that does not begin a two-digit hexadecimal
// escape, or a control character.
std::optional<std::string> JoinRequestTarget(std::string_view basePath, std::string_view path);

// The text with every byte but the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~)
// percent-encoded.
std::string PercentEncodeUnreserved(std::string_view text);

}  // namespace tuvo
