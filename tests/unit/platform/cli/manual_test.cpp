/*
 * Compares the complete roff page that ManPage produces for the shared test tree with one literal
 * text. Names, usage lines and flags come from the command tree, while the version, the date, the
 * added description and the closing sections come from the ManualPage filled in here. Since the
 * whole text is matched, a change to the test tree's commands, help texts or flags changes the
 * expected page too.
 */
#include "platform/cli/manual.hpp"

#include <gtest/gtest.h>

#include "test_tree.hpp"

namespace tuvo::cli {
namespace {

using testing::TestTree;

// The whole page of the test tree: every kind of command under COMMANDS (a runnable group has two
// usage lines, a help topic only its path), and text that roff would misread escaped: backslashes,
// hyphens, and lines that would start with "." or "'", also where a long line is broken.
TEST(ManPageTest, DrawsTheWholePageFromTheTree) {
    TestTree tree;
    // The two empty lines in a row must give a single .PP, and the two leading blanks must go. The
    // long line reaches 77 bytes at "one"; the next word would make it 83, so the break falls just
    // before the quote.
    const ManualPage page{
        .version = "2.5.0",
        .date = "2026-01-31",
        .description =
            ".dotfiles are read\\written as-is.\n"
            "\n"
            "\n"
            "  A line long enough to be broken before its eightieth byte, where the next one "
            "'word begins with a quote.",
        .sections = {{.heading = "EXIT STATUS",
                      .text = "",
                      .entries = {{"0", "Success."}, {"255", "A command-line error."}}}},
    };
    // Commands come depth first with siblings in name order, and the built-in help command is left
    // out. The root's own long text precedes the added description. A section with empty text goes
    // straight from its heading to its entries.
    EXPECT_EQ(
        ".TH APP 1 2026-01-31 \"app 2.5.0\" \"User Commands\"\n"
        ".SH NAME\n"
        "app \\- Application short\n"
        ".SH SYNOPSIS\n"
        "\\fBapp\\fR [command] [\\fB\\-h\\fR|\\fB\\-\\-help\\fR] [\\fB\\-\\-profile\\fR "
        "\\fIstring\\fR]\n"
        ".SH DESCRIPTION\n"
        "Application long\n"
        "description.\n"
        ".PP\n"
        "\\&.dotfiles are read\\ewritten as\\-is.\n"
        ".PP\n"
        "A line long enough to be broken before its eightieth byte, where the next one\n"
        "\\&'word begins with a quote.\n"
        ".SH COMMANDS\n"
        ".TP\n"
        "\\fBapp about\\fR\n"
        "About this app\n"
        ".TP\n"
        "\\fBapp both\\fR [flags]\n"
        ".TQ\n"
        "\\fBapp both\\fR [command]\n"
        "Runnable with a child\n"
        ".TP\n"
        "\\fBapp both sub\\fR [flags]\n"
        "Runs sub\n"
        ".TP\n"
        "\\fBapp docs\\fR\n"
        "Documents\n"
        ".TP\n"
        "\\fBapp docs intro\\fR\n"
        "Introduction\n"
        ".TP\n"
        "\\fBapp group\\fR [command]\n"
        "A group\n"
        ".TP\n"
        "\\fBapp group a\\-very\\-long\\-name\\fR [flags]\n"
        "Has a long name\n"
        ".TP\n"
        "\\fBapp group alpha\\fR <x> [flags]\n"
        "Runs alpha\n"
        ".TP\n"
        "\\fBapp group glossary\\fR\n"
        "Words\n"
        ".TP\n"
        "\\fBapp group topic\\fR\n"
        "A topic\n"
        ".TP\n"
        "\\fBapp zeta\\fR [thing] [flags]\n"
        "Runs zeta\n"
        ".SH OPTIONS\n"
        "Every command takes these flags, before or after its words. With \\fB\\-h\\fR or\n"
        "\\fB\\-\\-help\\fR a command shows its help page instead of running.\n"
        ".TP\n"
        "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"
        "help for app\n"
        ".TP\n"
        "\\fB\\-\\-profile\\fR \\fIstring\\fR\n"
        "profile to use\n"
        ".SH EXIT STATUS\n"
        ".TP\n"
        "\\fB0\\fR\n"
        "Success.\n"
        ".TP\n"
        "\\fB255\\fR\n"
        "A command\\-line error.\n",
        ManPage(tree.root, page));
}

}  // namespace
}  // namespace tuvo::cli
