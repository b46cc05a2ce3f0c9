/*
 * Hands message and secret on in that order and returns the hexadecimal digest unchanged.
 */
#include "util/hmac.hpp"

#include "platform/net/hmac.hpp"

namespace tuvo {

std::string ComputeHmac256(std::string_view message, std::string_view secret) {
    return HmacSha256Hex(message, secret);
}

}  // namespace tuvo
