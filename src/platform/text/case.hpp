#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// Unicode case mapping of each character; invalid UTF-8 bytes are kept unchanged. ToUpper applies
// the full mappings (unconditional ones, so "straße" gives "STRASSE" and "ﬁx" gives "FIX") on top
// of the simple ones; ToLower applies the simple mappings.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

}  // namespace tuvo
