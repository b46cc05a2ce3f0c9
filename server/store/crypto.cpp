/*
 * Supplies random bytes and text, SHA-256 digests, unpadded base64url and a comparison for
 * secrets, built on OpenSSL. Both base64url directions work as a bit queue: input is shifted in at
 * the low end of `bits`, and `pending` counts the bits not yet written out.
 */
#include "server/store/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>

#include "platform/net/hex.hpp"

namespace tuvo::server {

// Throws when OpenSSL reports failure, so a caller never receives the zero-filled buffer as if it
// were random.
std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the random source failed");
    }
    return bytes;
}

std::string RandomText(std::size_t length, std::string_view alphabet) {
    const std::string bytes = RandomBytes(length);
    std::string text;
    text.reserve(length);
    // With 32 characters, each one is hit by exactly 8 of the 256 byte values; a size that does
    // not divide 256 would favour the first characters.
    for (const unsigned char byte : bytes) text += alphabet[byte % alphabet.size()];
    return text;
}

std::string Sha256Hex(std::string_view text) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return LowerHex({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

namespace {

constexpr std::string_view kBase64Url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Base64UrlValue(char c) {
    const auto at = kBase64Url.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string text;
    // Four characters for three bytes, rounded up: 1 byte gives 2, 2 give 3 and 3 give 4.
    text.reserve((bytes.size() * 4 + 2) / 3);
    unsigned bits = 0;
    int pending = 0;
    for (const unsigned char byte : bytes) {
        bits = (bits << 8) | byte;
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            text += kBase64Url[(bits >> pending) & 0x3f];
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right. The single byte 0xFF gives 63,
    // then 3 << 4 = 48, hence "_w".
    if (pending > 0) text += kBase64Url[(bits << (6 - pending)) & 0x3f];
    return text;
}

bool Base64UrlDecode(std::string_view text, std::string& bytes) {
    bytes.clear();
    // One character beyond a group of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    unsigned bits = 0;
    int pending = 0;
    for (const char c : text) {
        const int value = Base64UrlValue(c);
        if (value < 0) {
            bytes.clear();
            return false;
        }
        bits = (bits << 6) | static_cast<unsigned>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            bytes += static_cast<char>((bits >> pending) & 0xff);
        }
    }
    return true;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tuvo::server
