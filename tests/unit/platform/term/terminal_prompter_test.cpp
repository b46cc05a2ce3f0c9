#include "platform/term/terminal_prompter.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/core/io.hpp"

namespace tuvo {
namespace {

// Standard input redirected from a pipe that holds `input` and then ends.
class RedirectedInput {
  public:
    explicit RedirectedInput(std::string_view input) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        readFd_ = fds[0];
        EXPECT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(fds[1]);
    }
    ~RedirectedInput() { close(readFd_); }
    int fd() const { return readFd_; }

  private:
    int readFd_ = -1;
};

TEST(TerminalPrompterTest, RedirectedPromptsTakeConsecutiveTrimmedLines) {
    RedirectedInput input("  Acme Corp \r\nsecond\n\n \t\nthird");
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
    RedirectedInput input("\nYES\nnope\n");
    TerminalPrompter prompter(input.fd(), -1);
    CapturedOutput output;

    const YesNoAnswer first = prompter.YesNo("Continue");
    EXPECT_TRUE(first.ok());
    EXPECT_TRUE(first.yes);
    const YesNoAnswer second = prompter.YesNo("Sure ");
    EXPECT_TRUE(second.ok());
    EXPECT_FALSE(second.yes);
    const YesNoAnswer atEnd = prompter.YesNo("Really");
    EXPECT_FALSE(atEnd.yes);
    EXPECT_EQ(atEnd.error, "EOF");

    EXPECT_EQ(output.Out(), "Continue?(y/n)Continue?(y/n)Sure ?(y/n)Really?(y/n)");
}

TEST(TerminalPrompterTest, RedirectedPasswordIsReadAsALine) {
    RedirectedInput input("\n  s3cret pass \n");
    TerminalPrompter prompter(input.fd(), -1);
    CapturedOutput output;

    EXPECT_EQ(prompter.Password("Password: ").value, "s3cret pass");
    EXPECT_EQ(output.Out(), "Password: Password: ");
}

TEST(TerminalPrompterTest, AFailedReadIsTheError) {
    RedirectedInput input("");
    const int closedFd = dup(input.fd());
    close(closedFd);
    TerminalPrompter prompter(closedFd, -1);
    CapturedOutput output;

    const PromptAnswer answer = prompter.Line("Name: ", true);
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.error, "Cannot read standard input: Bad file descriptor");
}

}  // namespace
}  // namespace tuvo
