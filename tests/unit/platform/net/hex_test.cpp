#include "platform/net/hex.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(LowerHex, TwoLowerCaseDigitsPerByteInOrder) {
    EXPECT_EQ("", LowerHex(""));
    EXPECT_EQ("00090a0f10a0f0ff",
              LowerHex(std::string_view("\x00\x09\x0a\x0f\x10\xa0\xf0\xff", 8)));
}

}  // namespace
}  // namespace tuvo
