#include "platform/net/hmac.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

std::string Bytes(std::size_t count, unsigned char byte) {
    return std::string(count, static_cast<char>(byte));
}

std::string Ascending(unsigned char first, unsigned char last) {
    std::string bytes;
    for (unsigned c = first; c <= last; ++c) bytes += static_cast<char>(c);
    return bytes;
}

// The HMAC-SHA256 vectors of RFC 4231, and an empty key and message.
TEST(HmacSha256Hex, MatchesPublishedVectors) {
    const struct {
        const char* name;
        std::string key;
        std::string message;
        std::string expected;
    } cases[] = {
        {"rfc4231 case 1", Bytes(20, 0x0b), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"rfc4231 case 2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"rfc4231 case 3", Bytes(20, 0xaa), Bytes(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"rfc4231 case 4", Ascending(0x01, 0x19), Bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"rfc4231 case 6", Bytes(131, 0xaa),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"rfc4231 case 7", Bytes(131, 0xaa),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {"empty key and message", "", "",
         "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& [name, key, message, expected] : cases) {
        EXPECT_EQ(expected, HmacSha256Hex(message, key)) << name;
    }
    // Case 5 publishes only the first 128 bits.
    EXPECT_EQ("a3b6167473100ee06e0c796c2955552b",
              HmacSha256Hex("Test With Truncation", Bytes(20, 0x0c)).substr(0, 32));
}

}  // namespace
}  // namespace tuvo
