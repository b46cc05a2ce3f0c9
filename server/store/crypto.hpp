#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tuvo::server {

// Bytes from the operating system's cryptographic random source.
std::string RandomBytes(std::size_t count);

// `length` characters drawn uniformly from `alphabet`, whose size must divide 256.
std::string RandomText(std::size_t length, std::string_view alphabet);

std::string HexEncode(std::string_view bytes);
std::string Sha256Hex(std::string_view text);

std::string Base64UrlEncode(std::string_view bytes);
// Empty result and false when the text is not unpadded base64url.
bool Base64UrlDecode(std::string_view text, std::string& bytes);

// Raw 32-byte HMAC-SHA256 of the message keyed with the key.
std::string HmacSha256(std::string_view message, std::string_view key);

// Equality in time that depends only on the lengths, for comparing secrets.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace tuvo::server
