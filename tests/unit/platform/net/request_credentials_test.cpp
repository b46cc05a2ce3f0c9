#include "platform/net/request_credentials.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// The HMAC-SHA256 of "AK0000000001:1700000000" keyed with "s3cret-key", computed independently
// (Python's hmac module); the separator is what the two parts are told apart by.
TEST(RequestSignature, SignsKeyColonTimestampWithTheSecret) {
    EXPECT_EQ("9e09d0e93f12fbc9dd8347e9ae482986674327d25da82f78d8ec4e61705653ef",
              RequestSignature("AK0000000001", "1700000000", "s3cret-key"));
    EXPECT_NE(RequestSignature("AK0000000001", "1700000000", "s3cret-key"),
              RequestSignature("AK000000000", "11700000000", "s3cret-key"));
}

}  // namespace
}  // namespace tuvo
