#pragma once

#include <string_view>

namespace tuvo {

// The UTF-8 text without the characters of Unicode's White_Space property at both ends: blank,
// tab, line feed, vertical tab, form feed, carriage return, U+0085, the no-break space U+00A0 and
// the other spaces of typography, the line and paragraph separators. Bytes that are not valid UTF-8
// are never trimmed.
std::string_view TrimUnicodeWhiteSpace(std::string_view text);

}  // namespace tuvo
