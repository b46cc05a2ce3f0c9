#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// The bytes as lower-case hexadecimal digits, two per byte.
std::string LowerHex(std::string_view bytes);

}  // namespace tuvo
