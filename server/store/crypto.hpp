#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tuvo::server {

// Bytes from the operating system's cryptographic random source.
std::string RandomBytes(std::size_t count);

// `length` characters drawn uniformly from `alphabet`, whose size must divide 256.
std::string RandomText(std::size_t length, std::string_view alphabet);

// SHA-256 of the text as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view text);

std::string Base64UrlEncode(std::string_view bytes);
// Empty result and false when the text is not unpadded base64url.
bool Base64UrlDecode(std::string_view text, std::string& bytes);

// Equality in time that depends only on the lengths, for comparing secrets.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace tuvo::server
