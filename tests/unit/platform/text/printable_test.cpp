/*
 * Runs a table of strings through Printable and compares the result byte for byte with the form
 * that may reach a terminal. Control characters turn into caret or M- notation, and each invalid
 * UTF-8 byte into one replacement character. Every row is tried with and without LineFeeds::Keep,
 * which spares line feeds but still shows a carriage return.
 */
#include "platform/text/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo {
namespace {

using namespace std::string_literals;

TEST(Printable, ShowsControlCharactersInsteadOfSendingThem) {
    struct Case {
        std::string text;
        std::string replaced;   // every control character shown
        std::string keptLines;  // line feeds kept
    };
    const std::string kReplacement = "\xef\xbf\xbd";
    // The NUL row needs its s suffix: a std::string built from a plain literal would end at the \0
    // and lose "end".
    const Case cases[] = {
        {"forum", "forum", "forum"},
        {"\u65e5\u672c \u00e9", "\u65e5\u672c \u00e9", "\u65e5\u672c \u00e9"},
        {"\x1b[2J\x1b]0;pwned\x07", "^[[2J^[]0;pwned^G", "^[[2J^[]0;pwned^G"},
        {"a\nb", "a^Jb", "a\nb"},
        {"a\r\nb", "a^M^Jb", "a^M\nb"},
        {"tab\there", "tab^Ihere", "tab^Ihere"},
        {"nul\0end"s, "nul^@end", "nul^@end"},
        {"\x1f\x7f", "^_^?", "^_^?"},
        {"\u009b"
         "31m\u0085",
         "M-^[31mM-^E", "M-^[31mM-^E"},  // C1 controls
        {"bad\xff", "bad" + kReplacement, "bad" + kReplacement},
        {"\xc0\xaf", kReplacement + kReplacement, kReplacement + kReplacement},  // overlong form
        {"\xed\xa0\x80", kReplacement + kReplacement + kReplacement,             // surrogate
         kReplacement + kReplacement + kReplacement},
        {"\xe6\x97", kReplacement + kReplacement, kReplacement + kReplacement},  // truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.replaced, Printable(c.text));
        EXPECT_EQ(c.keptLines, Printable(c.text, LineFeeds::Keep));
        EXPECT_EQ(c.replaced, Printable(Printable(c.text)));  // applying it twice changes nothing
    }
}

}  // namespace
}  // namespace tuvo
