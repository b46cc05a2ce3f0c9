#include "platform/text/style.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(Styled, WritesTheCodesOnlyWhileColourIsOn) {
    SetColorEnabled(true);
    EXPECT_EQ("\x1b[1mtitle\x1b[0m", Styled("title", {style::bold}));
    EXPECT_EQ("\x1b[96;1mbusy\x1b[0m", Styled("busy", {style::brightCyan, style::bold}));
    EXPECT_EQ("plain", Styled("plain", {}));

    SetColorEnabled(false);
    EXPECT_EQ("title", Styled("title", {style::bold}));
    EXPECT_EQ("", Styled("", {style::red, style::bold}));
}

}  // namespace
}  // namespace tuvo
