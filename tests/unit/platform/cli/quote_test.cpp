/*
 * Checks how words are quoted for messages, so that control characters, invisible characters and
 * broken UTF-8 show as escapes while readable text stays as typed.
 */
#include "platform/cli/quote.hpp"

#include <gtest/gtest.h>

namespace tuvo::cli {
namespace {

TEST(Quoted, EscapesWhatWouldNotShowAsTyped) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    for (const Case& c : std::vector<Case>{
             {"plain words", "\"plain words\""},
             {"", "\"\""},
             {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
             {"it's", "\"it's\""},
             {"\x1b[2J\a\b\f\n\r\t\v\x7f", "\"\\x1b[2J\\a\\b\\f\\n\\r\\t\\v\\x7f\""},
             {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x99\x82",
              "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x99\x82\""},
             {"\xc2\x9b\xc2\xa0\xe2\x80\x8b\xef\xbb\xbf", "\"\\u009b\\u00a0\\u200b\\ufeff\""},
             {"\xf3\xa0\x80\x81", "\"\\U000e0001\""},
             {"\xff\xc3(\xed\xa0\x80", "\"\\xff\\xc3(\\xed\\xa0\\x80\""},
         }) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(c.quoted, Quoted(c.text));
    }
}

TEST(QuotedChar, UsesSingleQuotes) {
    EXPECT_EQ("'x'", QuotedChar("x"));
    EXPECT_EQ("'\\''", QuotedChar("'"));
    EXPECT_EQ("'\"'", QuotedChar("\""));
    EXPECT_EQ("'\\xff'", QuotedChar("\xff"));
}

// Back quotes allow no escapes inside, so a back quote, a newline or a broken byte forces the
// other form. A tab is kept as it is.
TEST(BackQuoted, FallsBackToDoubleQuotesWhenTheTextNeedsEscapes) {
    EXPECT_EQ("`a b\t\xc3\xa9\"'`", BackQuoted("a b\t\xc3\xa9\"'"));
    EXPECT_EQ("\"a`b\"", BackQuoted("a`b"));
    EXPECT_EQ("\"\\n\"", BackQuoted("\n"));
    EXPECT_EQ("\"\\xff\"", BackQuoted("\xff"));
    EXPECT_EQ("\"\\ufeff\"", BackQuoted("\xef\xbb\xbf"));
}

}  // namespace
}  // namespace tuvo::cli
