/*
 * Each byte is read as unsigned, so its shifted high half indexes kDigits within 0 to 15.
 */
#include "platform/net/hex.hpp"

namespace tuvo {

std::string LowerHex(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace tuvo
