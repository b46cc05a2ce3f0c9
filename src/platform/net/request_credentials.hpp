#pragma once

#include <string>
#include <string_view>

// How an API request carries its credentials, for the client that sends them and the service
// that checks them: a key pair signs the request, or a token stands for a logged-in account.

namespace tuvo {

namespace credential_header {
inline constexpr char kKey[] = "x-tuvo-key";
inline constexpr char kTimestamp[] = "x-tuvo-timestamp";  // seconds since the epoch, in decimal
inline constexpr char kSignature[] = "x-tuvo-signature";
inline constexpr char kToken[] = "x-tuvo-token";
}  // namespace credential_header

// The signature of a request: HMAC-SHA256 of key + ":" + timestamp keyed with the key's secret,
// as 64 lower-case hexadecimal digits.
std::string RequestSignature(std::string_view key, std::string_view timestamp,
                             std::string_view secret);

}  // namespace tuvo
