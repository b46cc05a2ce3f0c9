/*
 * Turns passwords into stored text that carries all that is needed to check them later. Hash draws
 * a salt and writes scheme, iteration count, salt and derived hash into one string; Verify splits
 * that string, derives again with the stored salt and count, and compares. Malformed stored text
 * counts as a mismatch, while a failed derivation throws.
 */
#include "server/store/passwords.hpp"

#include <openssl/evp.h>

#include <charconv>
#include <stdexcept>
#include <vector>

#include "server/store/crypto.hpp"

namespace tuvo::server {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string Derive(std::string_view password, std::string_view salt, int iterations) {
    std::string derived(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(derived.size()),
                          reinterpret_cast<unsigned char*>(derived.data())) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return derived;
}

std::vector<std::string_view> SplitFields(std::string_view stored) {
    std::vector<std::string_view> fields;
    // Empty fields are kept: "a$$b" gives "a", "" and "b", and an empty text gives one empty
    // field. The views point into the stored text, which must outlive them.
    while (true) {
        const auto dollar = stored.find('$');
        fields.push_back(stored.substr(0, dollar));
        if (dollar == std::string_view::npos) return fields;
        stored.remove_prefix(dollar + 1);
    }
}

}  // namespace

// Stored form: pbkdf2-sha256$<iterations>$<salt, base64url>$<hash, base64url>
std::string PasswordHasher::Hash(std::string_view password) const {
    // A new salt each time gives the same password a different stored text, so two stored texts
    // cannot be compared for equality.
    const std::string salt = RandomBytes(kSaltBytes);
    return std::string(kScheme) + "$" + std::to_string(iterations_) + "$" + Base64UrlEncode(salt) +
           "$" + Base64UrlEncode(Derive(password, salt, iterations_));
}

bool PasswordHasher::Verify(std::string_view password, std::string_view stored) const {
    const auto fields = SplitFields(stored);
    if (fields.size() != 4 || fields[0] != kScheme) return false;
    int iterations = 0;
    const auto [end, error] =
        std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), iterations);
    std::string salt, expected;
    // from_chars stops at the first character that is not a digit, so the end check is what
    // refuses "1000x". A count too large for int is reported as an error.
    if (error != std::errc() || end != fields[1].data() + fields[1].size() || iterations < 1 ||
        !Base64UrlDecode(fields[2], salt) || !Base64UrlDecode(fields[3], expected)) {
        return false;
    }
    // A comparison that stopped at the first difference would show by its duration how much of the
    // hash matched.
    return ConstantTimeEquals(Derive(password, salt, iterations), expected);
}

void PasswordHasher::VerifyNothing(std::string_view password) const {
    // The result is dropped; only the work of the iterations matters, and the salt just needs its
    // usual length.
    Derive(password, std::string(kSaltBytes, '\0'), iterations_);
}

}  // namespace tuvo::server
