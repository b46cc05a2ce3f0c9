#include "platform/cli/suggest.hpp"

#include <gtest/gtest.h>

#include "test_tree.hpp"

namespace tuvo::cli {
namespace {

struct SuggestionCase {
    std::vector<std::string> parent;
    std::string word;
    std::vector<std::string> names;
};
void PrintTo(const SuggestionCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.word.substr(0, 40));
}

class SuggestionTest : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(SuggestionTest, NamesTheListedCommandsThatResembleTheWord) {
    testing::TestTree tree;
    EXPECT_EQ(GetParam().names, Suggestions(tree.Find(GetParam().parent), GetParam().word));
}

using Names = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    TestTree, SuggestionTest,
    ::testing::Values(
        SuggestionCase{{}, "zeat", Names{"zeta"}},    // two substitutions
        SuggestionCase{{}, "zetaxx", Names{"zeta"}},  // two insertions
        SuggestionCase{{}, "zetaxxx", Names{}},       // three
        SuggestionCase{{}, "zt", Names{"zeta"}},      // two deletions
        SuggestionCase{{}, "ZeTA", Names{"zeta"}},    // case is ignored
        SuggestionCase{{}, "GR", Names{"group"}},     // a prefix, however far
        SuggestionCase{{}, "x", Names{}},
        SuggestionCase{{}, "abou", Names{}},                // a help topic is not listed
        SuggestionCase{{}, "doc", Names{}},                 // nor a group that lists nothing
        SuggestionCase{{}, "z\xc3\xa9tta", Names{"zeta"}},  // characters count, not bytes
        SuggestionCase{{}, "zeta\xff", Names{"zeta"}},      // a stray byte is one character
        SuggestionCase{{}, "\xff\xfe\xfd", Names{}},
        SuggestionCase{{}, std::string(100000, 'z'), Names{}},
        SuggestionCase{{"group"}, "alpah", Names{"alpha"}},
        SuggestionCase{{"group"}, "A", Names{"alpha", "a-very-long-name"}}));

}  // namespace
}  // namespace tuvo::cli
