#include <windows.h>
// windows.h first: bcrypt.h relies on its types.
#include <bcrypt.h>

#include <array>

#include "platform/net/hmac.hpp"

namespace tuvo {
namespace {

constexpr std::size_t kDigestSize = 32;

PUCHAR Bytes(std::string_view text) {
    // CNG takes the input through non-const pointers but does not write to it.
    static unsigned char none = 0;
    return text.empty() ? &none : reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
}

}  // namespace

// On the system's CNG provider. It fails only on a damaged system; the digest is then empty, and
// the service refuses a request signed with it as unsigned.
std::string HmacSha256(std::string_view message, std::string_view key) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
        return "";
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::array<unsigned char, kDigestSize> digest{};
    const bool made = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, Bytes(key),
                                                      static_cast<ULONG>(key.size()), 0)) &&
                      BCRYPT_SUCCESS(BCryptHashData(hash, Bytes(message),
                                                    static_cast<ULONG>(message.size()), 0)) &&
                      BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), kDigestSize, 0));
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return made ? std::string(reinterpret_cast<const char*>(digest.data()), digest.size()) : "";
}

}  // namespace tuvo
