#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/net/hmac.hpp"

namespace tuvo {

std::string HmacSha256(std::string_view message, std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A null key pointer means "no key" to OpenSSL, which is not the same as an empty key.
    const char* keyBytes = key.empty() ? "" : key.data();
    HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return {reinterpret_cast<const char*>(digest), length};
}

}  // namespace tuvo
