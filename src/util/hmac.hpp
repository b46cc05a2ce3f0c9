#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// The request signature: HMAC-SHA256 of the message keyed with the secret, as 64 lower-case
// hexadecimal digits.
std::string ComputeHmac256(std::string_view message, std::string_view secret);

}  // namespace tuvo
