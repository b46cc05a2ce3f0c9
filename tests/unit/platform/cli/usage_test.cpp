/*
 * Checks the help text of a command tree character for character. Each table case names a path of
 * command words; the test builds a fresh TestTree, follows the path from the root and compares the
 * whole page that HelpPage returns. Two further tests stand outside the table: one sets a layout
 * function on the root and reads pages below it, the other calls DescriptionAndUsage directly on a
 * command that has no description. Because full strings are compared, a changed blank, line end or
 * section order fails the cases that contain it.
 */
#include "platform/cli/usage.hpp"

#include <gtest/gtest.h>

#include "test_tree.hpp"

namespace tuvo::cli {
namespace {

using testing::TestTree;

// TestTree registers `profile` as persistent on the root, so commands below inherit it under this
// heading, while the root's own page shows it under Flags. The cases wrap this pointer in
// std::string because a literal and a char pointer can't be joined with `+`.
const char* const profileFlag =
    "Global Flags:\n"
    "      --profile string   profile to use\n";

// An empty path stands for the root, since Find starts there and has no name to follow.
struct PageCase {
    std::vector<std::string> path;
    std::string page;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// PageCase; a failing case is then shown by its path.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.path);
}

class HelpPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(HelpPageTest, DrawsTheWholePage) {
    // Find follows each name without checking the result, so a path may only hold names that
    // TestTree adds.
    TestTree tree;
    EXPECT_EQ(GetParam().page, HelpPage(tree.Find(GetParam().path)));
}

// Below `group` the names are padded to the 16 characters of `a-very-long-name` plus one blank.
// The help topics there are padded to 26, the length of `app group a-very-long-name`, although
// that command isn't a topic itself: listed siblings count for the width too.
INSTANTIATE_TEST_SUITE_P(
    TestTree, HelpPageTest,
    ::testing::Values(
        // Root: no usage line of its own, only its own flags, and the closing hint. `docs` lists
        // nothing runnable below it, so it is neither listed nor a help topic.
        PageCase{{},
                 "Application long\n"
                 "description.\n"
                 "\n"
                 "Usage:\n"
                 "  app [command]\n"
                 "\n"
                 "Available Commands:\n"
                 "  both        Runnable with a child\n"
                 "  group       A group\n"
                 "  zeta        Runs zeta\n"
                 "\n"
                 "Flags:\n"
                 "  -h, --help             help for app\n"
                 "      --profile string   profile to use\n"
                 "\n"
                 "Additional help topics:\n"
                 "  app about   About this app\n"
                 "\n"
                 "Use \"app [command] --help\" for more information about a command.\n"},
        // Names and paths padded to the longest sibling when that exceeds 11.
        PageCase{{"group"},
                 "A group\n"
                 "\n"
                 "Usage:\n"
                 "  app group [command]\n"
                 "\n"
                 "Available Commands:\n"
                 "  a-very-long-name Has a long name\n"
                 "  alpha            Runs alpha\n"
                 "\n"
                 "Flags:\n"
                 "  -h, --help   help for group\n"
                 "\n" +
                     std::string(profileFlag) +
                     "\n"
                     "Additional help topics:\n"
                     "  app group glossary         Words\n"
                     "  app group topic            A topic\n"
                     "\n"
                     "Use \"app group [command] --help\" for more information about a command.\n"},
        PageCase{{"zeta"},
                 "Runs zeta\n"
                 "\n"
                 "Usage:\n"
                 "  app zeta [thing] [flags]\n"
                 "\n"
                 "Flags:\n"
                 "  -h, --help   help for zeta\n"
                 "\n" +
                     std::string(profileFlag)},
        // A use text that already holds "[flags]" keeps it once.
        PageCase{{"group", "alpha"},
                 "Runs alpha\n"
                 "\n"
                 "Usage:\n"
                 "  app group alpha <x> [flags]\n"
                 "\n"
                 "Flags:\n"
                 "  -h, --help   help for alpha\n"
                 "\n" +
                     std::string(profileFlag)},
        // Runnable with a sub-command: both usage lines.
        PageCase{{"both"},
                 "Runnable with a child\n"
                 "\n"
                 "Usage:\n"
                 "  app both [flags]\n"
                 "  app both [command]\n"
                 "\n"
                 "Available Commands:\n"
                 "  sub         Runs sub\n"
                 "\n"
                 "Flags:\n"
                 "  -h, --help   help for both\n"
                 "\n" +
                     std::string(profileFlag) +
                     "\n"
                     "Use \"app both [command] --help\" for more information about a command.\n"},
        // Not runnable but with sub-commands: a usage block without a usage section.
        PageCase{{"docs"},
                 "Documents\n"
                 "\n"
                 "Flags:\n"
                 "  -h, --help   help for docs\n"
                 "\n" +
                     std::string(profileFlag) +
                     "\n"
                     "Additional help topics:\n"
                     "  app docs intro Introduction\n"},
        // A help topic: the description alone; a long description is trimmed.
        PageCase{{"about"}, "About this app\n\n"}, PageCase{{"group", "glossary"}, "Words\n\n"}));

// The marker lines show in the output that the layout was used, and the text between them shows
// which command it was called with.
std::string FramedLayout(const Command& command) {
    return "[top]\n" + DescriptionAndUsage(command) + "[bottom]\n";
}

TEST(HelpLayout, IsInheritedFromTheNearestAncestorThatHasOne) {
    TestTree tree;
    // Only the root gets a layout. `about` lies one level below it and `glossary` two, so the
    // second check needs the search to go on past `group`, which has none. The text between the
    // markers must be that of the requested command, not of the root.
    tree.root.SetHelpLayout(FramedLayout);
    EXPECT_EQ("[top]\nAbout this app\n\n[bottom]\n", HelpPage(tree.Find({"about"})));
    EXPECT_EQ("[top]\nWords\n\n[bottom]\n", HelpPage(tree.Find({"group", "glossary"})));
}

TEST(HelpLayout, DescriptionFallsBackToTheShortOneAndIsLeftOutWhenBothAreEmpty) {
    // Built by hand because the commands in TestTree have at least a short description. The
    // handler is there only to make `leaf` runnable, which gives it the `[flags]` usage line. With
    // both texts empty the page must start at `Usage:`, without a blank line before it.
    Command bare({"bare", "", ""});
    Command& leaf = bare.Add({"leaf", "", "", testing::RunZeta});
    EXPECT_EQ("Usage:\n  bare leaf [flags]\n\nFlags:\n  -h, --help   help for leaf\n",
              DescriptionAndUsage(leaf));
}

}  // namespace
}  // namespace tuvo::cli
