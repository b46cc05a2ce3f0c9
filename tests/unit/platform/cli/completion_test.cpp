#include <gtest/gtest.h>

#include "platform/cli/completion_tree.hpp"
#include "test_tree.hpp"

namespace tuvo::cli {
namespace {

using testing::TestTree;

// One line per command: its path, the sub-commands offered there, then the flag words.
std::string Outline(const CompletionTree& tree) {
    std::string outline = "root " + tree.root + ", help command '" + tree.helpCommand + "'\n";
    for (const CompletionNode& node : tree.nodes) {
        outline += node.path + ":";
        for (const CompletionChoice& choice : node.commands) {
            outline += " " + choice.name + " (" + choice.description + ")";
        }
        outline += " |";
        for (const FlagSpec& flag : node.flags) {
            for (const std::string& word : FlagWords(flag)) outline += " " + word;
        }
        outline += "\n";
    }
    outline += "values:" + Bracketed(tree.valueFlags) + "\nfiles:" + Bracketed(tree.fileFlags);
    return outline;
}

// Every command is a node, help topics and unlisted ones too, since each is a word the parser
// takes; the root also offers the built-in help command, in name order. A text flag takes the
// next word, and only one marked as a file name gets file names.
TEST(CompletionTreeTest, HoldsEveryCommandWithItsSubCommandsAndFlags) {
    TestTree tree;
    std::string file;
    tree.root.AddPersistentFlag(
        {.name = "file", .help = "a file", .value = &file, .isFileName = true});
    EXPECT_EQ(
        "root app, help command 'help'\n"
        "app: about (About this app) both (Runnable with a child) docs (Documents) "
        "group (A group) help (Help about any command) zeta (Runs zeta) "
        "| --file --help -h --profile\n"
        "app about: | --help -h --file --profile\n"
        "app both: sub (Runs sub) | --help -h --file --profile\n"
        "app both sub: | --help -h --file --profile\n"
        "app docs: intro (Introduction) | --help -h --file --profile\n"
        "app docs intro: | --help -h --file --profile\n"
        "app group: a-very-long-name (Has a long name) alpha (Runs alpha) "
        "glossary (Words) topic (A topic) | --help -h --file --profile\n"
        "app group a-very-long-name: | --help -h --file --profile\n"
        "app group alpha: | --help -h --file --profile\n"
        "app group glossary: | --help -h --file --profile\n"
        "app group topic: | --help -h --file --profile\n"
        "app zeta: | --help -h --file --profile\n"
        "values: --file --profile \n"
        "files: --file ",
        Outline(CollectCompletion(tree.root)));
}

// A command of the root named "help" takes the built-in one's place, as it does in the parser.
TEST(CompletionTreeTest, ARealHelpCommandShadowsTheBuiltInOne) {
    Command root{{"app", "", ""}};
    root.Add({"help", "Our own help", "", testing::RunZeta});
    EXPECT_EQ(
        "root app, help command ''\n"
        "app: help (Our own help) | --help -h\n"
        "app help: | --help -h\n"
        "values: \n"
        "files: ",
        Outline(CollectCompletion(root)));
}

struct QuotingCase {
    std::string text;
    std::string shell;
    std::string fish;
};

// What the scripts embed must read back as the same text in each shell.
TEST(CompletionQuotingTest, QuotesTextForEachShell) {
    const QuotingCase cases[] = {
        {"plain words", "'plain words'", "'plain words'"},
        {"", "''", "''"},
        {"don't", "'don'\\''t'", "'don\\'t'"},
        {"$HOME `cmd` \"x\" *", "'$HOME `cmd` \"x\" *'", "'$HOME `cmd` \"x\" *'"},
        {"back\\slash", "'back\\slash'", "'back\\\\slash'"},
        {"two\nlines", "'two\nlines'", "'two lines'"},
    };
    for (const QuotingCase& c : cases) {
        EXPECT_EQ(c.shell, ShellQuoted(c.text)) << c.text;
        EXPECT_EQ(c.fish, FishQuoted(c.text)) << c.text;
    }
}

// Text put into a script is never taken for a placeholder, whatever it holds.
TEST(CompletionScriptTest, SubstitutesEachPlaceholderOnceInOnePass) {
    EXPECT_EQ("@B@ and b, b @C",
              Substituted("@A@ and @B@, @B@ @C", {{"@A@", "@B@"}, {"@B@", "b"}, {"@C@", "c"}}));
}

}  // namespace
}  // namespace tuvo::cli
