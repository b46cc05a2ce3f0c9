#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// HMAC-SHA256 of the message's bytes keyed with the key's bytes: the 32 bytes of the digest.
std::string HmacSha256(std::string_view message, std::string_view key);

// The same digest as 64 lower-case hexadecimal digits.
std::string HmacSha256Hex(std::string_view message, std::string_view key);

}  // namespace tuvo
