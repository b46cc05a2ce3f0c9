/*
 * Runs whole command lines through Execute on the shared test tree and checks the returned error,
 * both output streams and the log of routines that ran. ExecuteOn gathers these into an Outcome,
 * which the parameterized suites compare with tables of help requests, runs and parser errors.
 * Separate tests cover the help command and huge or malformed words. The parameterized tests build
 * a new TestTree for each case, since a parsed flag value stays in the tree.
 */
#include "platform/cli/parser.hpp"

#include <gtest/gtest.h>

#include "platform/cli/usage.hpp"
#include "platform/core/io.hpp"
#include "test_tree.hpp"

namespace tuvo::cli {
namespace {

using testing::RunLog;
using testing::TestTree;

// An error of nullopt means that Execute handed back no message. Something may still have been
// reported on err, as for an unknown help topic.
struct Outcome {
    std::optional<std::string> error;
    std::string out;
    std::string err;
    std::vector<std::string> log;
};

// The capture has to start before Execute, and its texts are copied into the result before it
// ends.
Outcome ExecuteOn(TestTree& tree, const Args& args) {
    CapturedOutput captured;
    std::optional<std::string> error = Execute(tree.root, args);
    return {error, captured.Out(), captured.Err(), RunLog()};
}

// Every way of asking for a help page shows the page of the command named, on standard output,
// without running anything.
struct HelpRequest {
    Args args;
    // Command names below the root; an empty path is the root itself.
    std::vector<std::string> page;
};
// GoogleTest finds this overload through the namespace of the type and uses it to show a case by
// its words.
void PrintTo(const HelpRequest& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

class HelpRequestTest : public ::testing::TestWithParam<HelpRequest> {};

TEST_P(HelpRequestTest, PrintsThePageAndRunsNothing) {
    TestTree tree;
    Outcome outcome = ExecuteOn(tree, GetParam().args);
    EXPECT_EQ(std::nullopt, outcome.error);
    // The expected text comes from HelpPage too, so this checks which page is chosen and not its
    // wording.
    EXPECT_EQ(HelpPage(tree.Find(GetParam().page)), outcome.out);
    EXPECT_EQ("", outcome.err);
    EXPECT_TRUE(outcome.log.empty());
}

// The root and group have no handler, so they show their page even without a help flag. After "--"
// a word no longer names a command, which is why "nosuch" is no error there. In "--profile zeta
// group -h", zeta is the flag's value and group the command.
INSTANTIATE_TEST_SUITE_P(
    TestTree, HelpRequestTest,
    ::testing::Values(
        HelpRequest{{}, {}}, HelpRequest{{"-h"}, {}}, HelpRequest{{"--help"}, {}},
        HelpRequest{{"--help=true"}, {}}, HelpRequest{{"-h=1"}, {}}, HelpRequest{{"-hh"}, {}},
        HelpRequest{{"--", "nosuch"}, {}}, HelpRequest{{"group"}, {"group"}},
        // Left-over words below the root are not an error.
        HelpRequest{{"group", "nosuch", "more"}, {"group"}},
        HelpRequest{{"about", "extra"}, {"about"}}, HelpRequest{{"zeta", "-h"}, {"zeta"}},
        HelpRequest{{"--help", "zeta", "word"}, {"zeta"}},
        HelpRequest{{"-h", "group", "alpha"}, {"group", "alpha"}},
        // Flag values between the words are skipped, in both forms.
        HelpRequest{{"--profile", "zeta", "group", "-h"}, {"group"}},
        HelpRequest{{"group", "--profile=x", "alpha", "--help"}, {"group", "alpha"}}));

// A runnable command runs after the root's before-run routines, with the words that are neither
// command words nor flags.
struct RunCase {
    Args args;
    // First "before", then the handler's entry with each left-over word in brackets.
    std::vector<std::string> log;
    std::string profile;
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

class RunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTest, RunsTheHandlerWithTheLeftOverWords) {
    TestTree tree;
    // A marker that tells a flag not given from "--profile=", which sets an empty string.
    tree.profile = "unset";
    Outcome outcome = ExecuteOn(tree, GetParam().args);
    EXPECT_EQ(std::nullopt, outcome.error);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ("", outcome.err);
    EXPECT_EQ(GetParam().log, outcome.log);
    EXPECT_EQ(GetParam().profile, tree.profile);
}

// A value starts after the first "=", so "--profile=q=r" gives "q=r", and a repeated flag keeps
// its last value. Since both has a handler, the word "nosuch" after it becomes an argument,
// although the same word directly below the root is an error.
INSTANTIATE_TEST_SUITE_P(
    TestTree, RunTest,
    ::testing::Values(
        RunCase{{"zeta"}, {"before", "zeta"}, "unset"},
        RunCase{{"zeta", "a", "b"}, {"before", "zeta [a] [b]"}, "unset"},
        RunCase{{"--profile", "p", "zeta", "x"}, {"before", "zeta [x]"}, "p"},
        RunCase{{"zeta", "x", "--profile=q=r", "y"}, {"before", "zeta [x] [y]"}, "q=r"},
        RunCase{{"zeta", "--profile="}, {"before", "zeta"}, ""},
        RunCase{{"zeta", "--profile", "a", "--profile", "b"}, {"before", "zeta"}, "b"},
        // A flag's value is the next word whatever it looks like.
        RunCase{{"zeta", "--profile", "--help"}, {"before", "zeta"}, "--help"},
        RunCase{{"group", "alpha", "--profile", "v", "w"}, {"before", "alpha [w]"}, "v"},
        RunCase{{"group", "a-very-long-name"}, {"before", "long"}, "unset"},
        RunCase{{"both"}, {"before", "both"}, "unset"},
        RunCase{{"both", "sub", "x"}, {"before", "sub [x]"}, "unset"},
        RunCase{{"both", "nosuch"}, {"before", "both [nosuch]"}, "unset"},
        // "--" ends the flags; a lone "-" is a word.
        RunCase{{"zeta", "--", "-h", "--bogus"}, {"before", "zeta [-h] [--bogus]"}, "unset"},
        RunCase{{"zeta", "-"}, {"before", "zeta [-]"}, "unset"},
        RunCase{{"zeta", "--help=false"}, {"before", "zeta"}, "unset"},
        RunCase{{"-h=false", "zeta"}, {"before", "zeta"}, "unset"}));

// Unlike -h, help is a command that runs, so the log holds "before". Its words are followed as far
// as they name commands: "help group nosuch" shows the page of group.
TEST(HelpCommand, RunsTheBeforeRunRoutinesThenShowsThePageOfTheCommandNamed) {
    struct Case {
        Args args;
        std::vector<std::string> page;
    };
    for (const Case& c : {Case{{"help"}, {}}, Case{{"help", "group"}, {"group"}},
                          Case{{"help", "group", "alpha"}, {"group", "alpha"}},
                          Case{{"help", "group", "nosuch"}, {"group"}},
                          Case{{"--profile", "p", "help", "zeta"}, {"zeta"}}}) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        TestTree tree;
        Outcome outcome = ExecuteOn(tree, c.args);
        EXPECT_EQ(std::nullopt, outcome.error);
        EXPECT_EQ(HelpPage(tree.Find(c.page)), outcome.out);
        EXPECT_EQ("", outcome.err);
        EXPECT_EQ(std::vector<std::string>{"before"}, outcome.log);
    }
}

TEST(HelpCommand, HasAHelpPageOfItsOwnAndIsNotListed) {
    const std::string helpPage =
        "Help about any command\n"
        "\n"
        "Usage:\n"
        "  app help [command] [flags]\n"
        "\n"
        "Flags:\n"
        "  -h, --help   help for help\n"
        "\n"
        "Global Flags:\n"
        "      --profile string   profile to use\n";
    for (const Args& args : {Args{"help", "-h"}, Args{"help", "help"}}) {
        TestTree tree;
        Outcome outcome = ExecuteOn(tree, args);
        EXPECT_EQ(helpPage, outcome.out);
    }
    TestTree tree;
    // The text searched for is part of the usage line in help's own page above.
    EXPECT_EQ(std::string::npos, HelpPage(tree.root).find("help [command]"));
}

// Only a first word that names no command makes the topic unknown. The words are shown in back
// quotes, except a`b, which holds one itself and gets double quotes.
TEST(HelpCommand, ReportsAnUnknownTopicWithTheRootUsageOnStandardError) {
    TestTree tree;
    Outcome outcome = ExecuteOn(tree, {"help", "nosuch", "x", "a`b"});
    EXPECT_EQ(std::nullopt, outcome.error);
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ("Unknown help topic [`nosuch` `x` \"a`b\"]." + UsageBlock(tree.root), outcome.err);
    EXPECT_EQ(std::vector<std::string>{"before"}, outcome.log);
}

// Parser errors: reported on standard error, the message handed back, nothing run.
struct ErrorCase {
    Args args;
    std::string message;
    std::string report;  // what follows "Error: " + message + "\n" on standard error
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

class ParserErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The returned message and the one printed must agree. What follows it depends on the error: a
// short hint for an unknown command, the full usage block of the command reached for a flag error.
TEST_P(ParserErrorTest, ReportsAndRunsNothing) {
    TestTree tree;
    tree.profile = "unset";
    Outcome outcome = ExecuteOn(tree, GetParam().args);
    EXPECT_EQ(GetParam().message, outcome.error);
    EXPECT_EQ("Error: " + GetParam().message + "\n" + GetParam().report, outcome.err);
    EXPECT_EQ("", outcome.out);
    EXPECT_TRUE(outcome.log.empty());
}

const std::string runHint = "Run 'app --help' for usage.\n";

// Builds a tree of its own, because the case tables have no test's tree to take the usage from.
std::string UsageOf(std::vector<std::string> path) {
    TestTree tree;
    return UsageBlock(tree.Find(path));
}

// A suggestion may be a near spelling, as zeta for "zeat", or a name that begins with the word, as
// both for "b". An unknown command is reported even when -h follows.
INSTANTIATE_TEST_SUITE_P(
    UnknownCommand, ParserErrorTest,
    ::testing::Values(
        ErrorCase{{"nosuch"}, "unknown command \"nosuch\" for \"app\"", runHint},
        ErrorCase{{"zeat", "-h"},
                  "unknown command \"zeat\" for \"app\"\n\nDid you mean this?\n\tzeta\n",
                  runHint},
        ErrorCase{{"--profile", "p", "b"},
                  "unknown command \"b\" for \"app\"\n\nDid you mean this?\n\tboth\n",
                  runHint},
        // The command word is matched exactly; suggestions ignore case.
        ErrorCase{{"ZETA"},
                  "unknown command \"ZETA\" for \"app\"\n\nDid you mean this?\n\tzeta\n",
                  runHint},
        // The unknown command is found before any flag is parsed.
        ErrorCase{{"nosuch", "--bogus"}, "unknown command \"nosuch\" for \"app\"", runHint},
        // Words are quoted so that what was typed shows, escapes and all.
        ErrorCase{
            {"a\"b\x1b[2J\xff"}, "unknown command \"a\\\"b\\x1b[2J\\xff\" for \"app\"", runHint},
        // An empty word begins every name: all listed commands, in the order they were added.
        ErrorCase{
            {""},
            "unknown command \"\" for \"app\"\n\nDid you mean this?\n\tzeta\n\tgroup\n\tboth\n",
            runHint}));

// The usage shown is that of the deepest command reached, so a stray "x" after "group alpha"
// changes nothing. In "-hxy" the h is accepted first, and the message names the rest, "-xy". The
// two bytes \xc3\xa9 form one UTF-8 character and are reported as one.
INSTANTIATE_TEST_SUITE_P(
    FlagError, ParserErrorTest,
    ::testing::Values(
        ErrorCase{{"--bogus"}, "unknown flag: --bogus", UsageOf({})},
        ErrorCase{{"zeta", "--bogus=1"}, "unknown flag: --bogus", UsageOf({"zeta"})},
        ErrorCase{{"group", "alpha", "x", "--bogus"},
                  "unknown flag: --bogus",
                  UsageOf({"group", "alpha"})},
        // An unknown flag may take a value, so the word after it is not a command word.
        ErrorCase{{"--bogus", "zeta"}, "unknown flag: --bogus", UsageOf({})},
        ErrorCase{{"zeta", "--profile"}, "flag needs an argument: --profile", UsageOf({"zeta"})},
        ErrorCase{{"--profile"}, "flag needs an argument: --profile", UsageOf({})},
        ErrorCase{{"zeta", "-x"}, "unknown shorthand flag: 'x' in -x", UsageOf({"zeta"})},
        ErrorCase{{"zeta", "-hxy"}, "unknown shorthand flag: 'x' in -xy", UsageOf({"zeta"})},
        ErrorCase{{"zeta", "-\xc3\xa9"},
                  "unknown shorthand flag: '\xc3\xa9' in -\xc3\xa9",
                  UsageOf({"zeta"})},
        ErrorCase{{"zeta", "---x"}, "bad flag syntax: ---x", UsageOf({"zeta"})},
        ErrorCase{{"zeta", "--=x"}, "bad flag syntax: --=x", UsageOf({"zeta"})},
        ErrorCase{{"zeta", "--help=maybe"},
                  "invalid argument \"maybe\" for \"-h, --help\" flag: expected true or false",
                  UsageOf({"zeta"})},
        // A flag error wins over a help request.
        ErrorCase{{"group", "-h", "--bogus"}, "unknown flag: --bogus", UsageOf({"group"})}));

TEST(CommandLine, ToleratesHugeWordsAndInvalidUtf8Anywhere) {
    const std::string huge(100000, 'z');
    // \xc3 and \xf0 announce longer sequences, but \x28, a plain "(", follows them. The message
    // therefore escapes the broken bytes one by one and keeps both brackets.
    const std::string invalid = "\xc3\x28\xa0\xa1\xf0\x28\x8c\xbc\xff";
    TestTree tree;
    Outcome unknown = ExecuteOn(tree, {huge + invalid});
    EXPECT_EQ("unknown command \"" + huge + "\\xc3(\\xa0\\xa1\\xf0(\\x8c\\xbc\\xff\" for \"app\"",
              unknown.error);

    Outcome flag = ExecuteOn(tree, {"zeta", "--" + huge});
    EXPECT_EQ("unknown flag: --" + huge, flag.error);

    // Escaping belongs to messages only: the flag's value is stored byte for byte. The two earlier
    // lines ended in errors and ran nothing, so the log holds this run alone.
    Outcome run = ExecuteOn(tree, {"zeta", huge, "--profile", invalid});
    EXPECT_EQ(std::nullopt, run.error);
    EXPECT_EQ((std::vector<std::string>{"before", "zeta [" + huge + "]"}), run.log);
    EXPECT_EQ(invalid, tree.profile);
}

}  // namespace
}  // namespace tuvo::cli
