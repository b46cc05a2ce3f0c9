/*
 * Checks that a read that fails is reported as an error with the system's reason, not as the end
 * of input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/io.hpp"
#include "platform/term/terminal_prompter.hpp"
#include "support/system.hpp"

namespace tuvo {
namespace {

TEST(TerminalPrompterTest, AFailedReadIsTheError) {
    const int input = testing::PipeHolding("");
    // Duplicating and closing yields a descriptor number that is no longer open, so reading from
    // it fails.
    const int closedFd = dup(input);
    close(closedFd);
    TerminalPrompter prompter(closedFd, -1);
    CapturedOutput output;

    const PromptAnswer answer = prompter.Line("Name: ", true);
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.error, "Cannot read standard input: Bad file descriptor");
    testing::CloseDescriptor(input);
}

}  // namespace
}  // namespace tuvo
