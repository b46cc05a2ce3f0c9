#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// Full Unicode case mapping of each character; invalid UTF-8 bytes are kept unchanged.
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

}  // namespace tuvo
