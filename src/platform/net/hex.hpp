#pragma once

#include <cstddef>
#include <string>

namespace tuvo {

// The bytes as lower-case hexadecimal digits, two per byte.
inline std::string LowerHex(const unsigned char* bytes, std::size_t length) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

}  // namespace tuvo
