#pragma once

#include <string_view>

namespace tuvo {

// The text without the ASCII white space (blank, tab, line feed, vertical tab, form feed,
// carriage return) at both ends.
constexpr std::string_view TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last + 1 - first);
}

// The UTF-8 text without the characters of Unicode's White_Space property at both ends: the ASCII
// ones above, U+0085, the no-break space U+00A0 and the other spaces of typography, the line and
// paragraph separators. Bytes that are not valid UTF-8 are never trimmed.
std::string_view TrimUnicodeWhiteSpace(std::string_view text);

}  // namespace tuvo
