/*
 * Checks upper- and lower-casing of UTF-8 text against one table, running both mappings on the
 * same input. The rows cover several scripts, characters that grow when mapped, and bytes that are
 * not valid UTF-8.
 */
#include "platform/text/case.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tuvo {
namespace {

TEST(CaseMapping, MapsEveryCharacterThatHasAnotherCase) {
    struct Case {
        std::string text;
        std::string upper;
        std::string lower;
    };
    // Results can be longer than the input: U+1FB3 and U+0390 become five characters in upper
    // case. Lower-casing does not undo this, as the ligature rows stay unchanged. Literals are
    // split after \xff because the b that follows would be read as another hex digit.
    const Case cases[] = {
        {"Account login", "ACCOUNT LOGIN", "account login"},
        {"MyForum", "MYFORUM", "myforum"},
        {"caf\u00e9 \u00c9cole", "CAF\u00c9 \u00c9COLE", "caf\u00e9 \u00e9cole"},
        {"\u043f\u0440\u0438\u0432\u0435\u0442", "\u041f\u0420\u0418\u0412\u0415\u0422",
         "\u043f\u0440\u0438\u0432\u0435\u0442"},
        {"\u03a9mega", "\u03a9MEGA", "\u03c9mega"},
        {"\u01c5", "\u01c4", "\u01c6"},  // title-case digraph
        // Full upper-casing: one character may become several.
        {"stra\u00dfe", "STRASSE", "stra\u00dfe"},
        {"\ufb01x \ufb03", "FIX FFI", "\ufb01x \ufb03"},
        {"\u0149", "\u02bcN", "\u0149"},
        {"\u1fb3\u0390", "\u0391\u0399\u0399\u0308\u0301", "\u1fb3\u0390"},
        {"\u1e9e", "\u1e9e", "\u00df"},  // capital sharp s keeps its simple mappings
        {"\u65e5\u672c 42_x.y", "\u65e5\u672c 42_X.Y", "\u65e5\u672c 42_x.y"},
        {"a\xff"
         "b\xc3",
         "A\xff"
         "B\xc3",
         "a\xff"
         "b\xc3"},  // invalid bytes stay as they are
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.upper, ToUpper(c.text));
        EXPECT_EQ(c.lower, ToLower(c.text));
    }
}

}  // namespace
}  // namespace tuvo
