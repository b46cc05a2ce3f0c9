/*
 * Checks the string rules for typed answers: how a redirected line is trimmed, and which answers
 * count as yes. Both tests walk a table of inputs and expected results, with a trace that names
 * the row that failed.
 */
#include "platform/term/answers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tuvo {
namespace {

TEST(AnswersTest, RedirectedLinesLoseTheirLineEndsAndOuterBlanksOnly) {
    // Carriage returns come off the end before spaces do, so "  acme corp  \r\r" loses both. A tab
    // stops the trimming: in "acme corp \t \r" the space before the tab stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"acme", "acme"},
        {"acme\r", "acme"},
        {"  acme corp  \r\r", "acme corp"},
        {"a\rb", "a\rb"},  // only trailing carriage returns go
        {"   \r", ""},
        {"", ""},
        // A tab is not a blank: it stays at either end, as typed.
        {"\t1", "\t1"},
        {" \tAcme\t \r", "\tAcme\t"},
        {"acme corp \t \r", "acme corp \t"},
    };
    for (const auto& [line, answer] : cases) {
        SCOPED_TRACE(::testing::PrintToString(line));
        EXPECT_EQ(TrimRedirectedLine(line), answer);
    }
}

TEST(AnswersTest, OnlyYAndYesInAnyCaseMeanYes) {
    // The answer is compared as it stands: " y" and "yes " both mean no, so outer blanks must be
    // gone before the check.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"y", true},     {"Y", true},    {"yes", true}, {"YES", true},   {"yEs", true},
        {"n", false},    {"no", false},  {"ye", false}, {"yess", false}, {" y", false},
        {"yes ", false}, {"oui", false}, {"1", false},  {"\ty", false},
    };
    for (const auto& [answer, yes] : cases) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(IsYesAnswer(answer), yes);
    }
}

}  // namespace
}  // namespace tuvo
