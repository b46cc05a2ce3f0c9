/*
 * Runs the prompter on pipes in place of a terminal and checks both the answers and the prompts
 * written. Consecutive calls on one prompter read on through the same input, so the order of the
 * calls decides which line each gets. CapturedOutput is set up before the first prompt so that it
 * catches all of them.
 */
#include "platform/term/terminal_prompter.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/io.hpp"
#include "support/system.hpp"

namespace tuvo {
namespace {

// Standard input redirected from a pipe that holds `input` and then ends.
class RedirectedInput {
  public:
    // Owns the read end. The tests declare it before the prompter, so it is closed after the
    // prompter is gone.
    explicit RedirectedInput(std::string_view input) : readFd_(testing::PipeHolding(input)) {}
    ~RedirectedInput() { testing::CloseDescriptor(readFd_); }
    int fd() const { return readFd_; }

  private:
    int readFd_;
};

TEST(TerminalPrompterTest, RedirectedPromptsTakeConsecutiveTrimmedLines) {
    // The third call reads an empty line and one that is empty after trimming before it gets
    // "third", hence "Again: " three times in the output.
    RedirectedInput input("  Acme Corp \r\nsecond\n\n  \r\nthird");
    TerminalPrompter prompter(input.fd(), -1);
    CapturedOutput output;

    EXPECT_EQ(prompter.Line("Company: ", true).value, "Acme Corp");
    EXPECT_EQ(prompter.Line("Next: ", true).value, "second");
    // Blank lines ask again; the last line counts without its line feed.
    EXPECT_EQ(prompter.Line("Again: ", true).value, "third");
    const PromptAnswer atEnd = prompter.Line("More: ", true);
    EXPECT_FALSE(atEnd.ok());
    EXPECT_EQ(atEnd.error, "EOF");

    EXPECT_EQ(output.Out(), "Company: Next: Again: Again: Again: More: ");
}

TEST(TerminalPrompterTest, AnEmptyLineIsAnAnswerWhenNotRequired) {
    RedirectedInput input("\nnext\n");
    TerminalPrompter prompter(input.fd(), -1);
    CapturedOutput output;

    EXPECT_EQ(prompter.Line("Optional: ", false).value, "");
    EXPECT_EQ(prompter.Line("Optional: ", false).value, "next");
    EXPECT_EQ(output.Out(), "Optional: Optional: ");
}

TEST(TerminalPrompterTest, YesNoAsksAgainOnEmptyAndGivesNoWithTheError) {
    // The empty line brings the question again, but "nope" is simply a no.
    RedirectedInput input("\nYES\nnope\n");
    TerminalPrompter prompter(input.fd(), -1);
    CapturedOutput output;

    const YesNoAnswer first = prompter.YesNo("Continue");
    EXPECT_TRUE(first.ok());
    EXPECT_TRUE(first.yes);
    const YesNoAnswer second = prompter.YesNo("Sure ");
    // The suffix is added to the question as given, so the blank in "Sure " stays in front of it.
    EXPECT_TRUE(second.ok());
    EXPECT_FALSE(second.yes);
    const YesNoAnswer atEnd = prompter.YesNo("Really");
    // At the end of input the answer is no as well, so the error is what tells it from a typed no.
    EXPECT_FALSE(atEnd.yes);
    EXPECT_EQ(atEnd.error, "EOF");

    EXPECT_EQ(output.Out(), "Continue?(y/n)Continue?(y/n)Sure ?(y/n)Really?(y/n)");
}

TEST(TerminalPrompterTest, RedirectedPasswordIsReadAsALine) {
    // The empty line asks again, and the outer blanks go while the one inside the password stays.
    RedirectedInput input("\n  s3cret pass \n");
    TerminalPrompter prompter(input.fd(), -1);
    CapturedOutput output;

    EXPECT_EQ(prompter.Password("Password: ").value, "s3cret pass");
    EXPECT_EQ(output.Out(), "Password: Password: ");
}

}  // namespace
}  // namespace tuvo
