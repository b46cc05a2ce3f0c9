#include "platform/text/display_width.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo {
namespace {

TEST(DisplayWidth, CountsTerminalColumns) {
    struct Case {
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"", 0},
        {"ACCESS KEY", 10},
        {"\u65e5\u672c\u8a9e", 6},        // East Asian wide
        {"\uff21\uff22", 4},              // full-width Latin
        {"\U0001F600", 2},                // emoji
        {"e\u0301", 1},                   // combining acute accent
        {"a\u200bb", 2},                  // zero-width space
        {"k1\u00a0<\u00a0CURRENT", 12},   // no-break spaces count one each
        {"\x1b[96;1mhi\x1b[0m", 2},       // colour sequences count nothing
        {"\x1b]0;window title\x07x", 1},  // so does a title sequence ended by BEL
        {"\x1b]0;title\x1b\\x", 1},       // or by ESC backslash
        {"\x1b[31", 0},                   // an unfinished sequence at the end
        {"\x1b[", 0},
        {"\x1b", 0},
        {"a\xff\xfe"
         "b",
         4},                  // invalid bytes count one each
        {"\xe6\x97", 2},      // a truncated sequence
        {"\xed\xa0\x80", 3},  // an encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.width, DisplayWidth(c.text));
    }
}

}  // namespace
}  // namespace tuvo
