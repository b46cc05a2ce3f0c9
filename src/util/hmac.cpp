#include "util/hmac.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tuvo {

std::string ComputeHmac256(std::string_view message, std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A null key pointer means "no key" to OpenSSL, which is not the same as an empty key.
    const char* key = secret.empty() ? "" : secret.data();
    HMAC(EVP_sha256(), key, static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    constexpr char hexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 0x0F];
    }
    return hex;
}

}  // namespace tuvo
