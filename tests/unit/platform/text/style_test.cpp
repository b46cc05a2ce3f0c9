/*
 * Checks Styled under both settings of the shared colour switch, which the test leaves off; an
 * empty list of codes adds no reset sequence either.
 */
#include "platform/text/style.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(Styled, WritesTheCodesOnlyWhileColourIsOn) {
    SetColorEnabled(true);
    EXPECT_EQ("\x1b[1mtitle\x1b[0m", Styled("title", {style::kBold}));
    EXPECT_EQ("\x1b[96;1mbusy\x1b[0m", Styled("busy", {style::kBrightCyan, style::kBold}));
    EXPECT_EQ("plain", Styled("plain", {}));

    SetColorEnabled(false);
    EXPECT_EQ("title", Styled("title", {style::kBold}));
    EXPECT_EQ("", Styled("", {style::kRed, style::kBold}));
}

}  // namespace
}  // namespace tuvo
