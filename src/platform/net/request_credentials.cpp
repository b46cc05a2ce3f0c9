/*
 * Builds the message and signs it; the timestamp enters as raw text, so "1700" and "01700" give
 * different signatures.
 */
#include "platform/net/request_credentials.hpp"

#include "platform/net/hmac.hpp"

namespace tuvo {

std::string RequestSignature(std::string_view key, std::string_view timestamp,
                             std::string_view secret) {
    std::string message;
    message.reserve(key.size() + 1 + timestamp.size());
    message.append(key).append(":").append(timestamp);
    return HmacSha256Hex(message, secret);
}

}  // namespace tuvo
