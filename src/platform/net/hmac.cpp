/*
 * Hex-encodes the platform's HmacSha256; an empty digest stays empty.
 */
#include "platform/net/hmac.hpp"

#include "platform/net/hex.hpp"

namespace tuvo {

std::string HmacSha256Hex(std::string_view message, std::string_view key) {
    return LowerHex(HmacSha256(message, key));
}

}  // namespace tuvo
