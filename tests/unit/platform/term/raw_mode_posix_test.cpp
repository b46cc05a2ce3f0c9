/*
 * Checks on pseudo-terminals that RawMode changes the terminal mode and the signal handlers only
 * while it lives, and that leaving the scope, an exception or a fatal signal puts the mode back.
 * It also checks the width TerminalColumns reports. Signal handlers belong to the whole process,
 * so a test that changes one must restore it, and signals that kill are raised in a forked child.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "platform/term/console.hpp"
#include "platform/term/raw_mode.hpp"

namespace tuvo {
namespace {

// A pseudo-terminal pair; the tests work on the terminal side.
class PseudoTerminal {
  public:
    // The width differs from the default of 80, so a test can tell a size that was read from one
    // assumed. EXPECT is used because ASSERT returns from the function, which a constructor does
    // not allow.
    PseudoTerminal() {
        winsize size{};
        size.ws_col = 132;
        size.ws_row = 40;
        EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, &size), 0);
    }
    ~PseudoTerminal() {
        close(terminal_);
        close(controller_);
    }
    int fd() const { return terminal_; }
    termios Mode() const {
        termios mode{};
        EXPECT_EQ(tcgetattr(terminal_, &mode), 0);
        return mode;
    }

  private:
    int controller_ = -1;
    int terminal_ = -1;
};

// Compares field by field, since memcmp over the whole struct would also take in padding. Line
// speeds are not compared.
bool SameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A null new action makes sigaction only report the current one.
sighandler_t HandlerOf(int signalNumber) {
    struct sigaction action {};
    sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

TEST(RawModeTest, SwitchesForItsLifetimeAndRestoresOnLeaving) {
    PseudoTerminal pty;
    const termios original = pty.Mode();
    {
        RawMode rawMode;
        std::string error;
        ASSERT_TRUE(rawMode.Enter(pty.fd(), error)) << error;
        const termios raw = pty.Mode();
        // With ISIG off Ctrl-C arrives as a plain byte, but SIGINT can still be sent from
        // elsewhere, hence the handler checked below.
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_NE(HandlerOf(SIGINT), SIG_DFL);
    }
    EXPECT_TRUE(SameMode(pty.Mode(), original));
    EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
}

TEST(RawModeTest, RestoresWhenAnExceptionLeavesTheScope) {
    PseudoTerminal pty;
    const termios original = pty.Mode();
    try {
        RawMode rawMode;
        std::string error;
        ASSERT_TRUE(rawMode.Enter(pty.fd(), error));
        // The exception is caught in this test, which guarantees that the stack unwinds and the
        // destructor runs.
        throw std::runtime_error("failure while reading");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(SameMode(pty.Mode(), original));
}

TEST(RawModeTest, ANonTerminalIsRefusedWithTheSystemsReason) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    RawMode rawMode;
    std::string error;
    EXPECT_FALSE(rawMode.Enter(fds[0], error));
    EXPECT_EQ(error, std::strerror(ENOTTY));
    // A failed Enter must leave no handlers behind, even while the object still lives.
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    close(fds[0]);
    close(fds[1]);
}

TEST(RawModeTest, AnIgnoredSignalStaysIgnored) {
    PseudoTerminal pty;
    // A process may be started with SIGHUP ignored, as nohup does; installing a handler would undo
    // that.
    const sighandler_t before = signal(SIGHUP, SIG_IGN);
    {
        RawMode rawMode;
        std::string error;
        ASSERT_TRUE(rawMode.Enter(pty.fd(), error));
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    signal(SIGHUP, before);
}

// A process killed by a signal while in raw mode leaves the terminal as it found it, and still
// dies of that signal.
TEST(RawModeTest, EndingSignalsRestoreTheModeAndStillEndTheProcess) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signalNumber));
        PseudoTerminal pty;
        const termios original = pty.Mode();
        // The child shares the terminal, so the parent sees the mode it leaves behind. It leaves
        // through _exit, so it never runs the rest of the tests; codes 2 and 3 show which step
        // went wrong.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RawMode rawMode;
            std::string error;
            if (!rawMode.Enter(pty.fd(), error)) _exit(2);
            raise(signalNumber);
            _exit(3);  // not reached: the signal ends the process
        }
        int status = 0;
        // Waiting first makes sure the child is gone before the mode is compared.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_TRUE(SameMode(pty.Mode(), original));
    }
}

TEST(ConsoleTest, ColumnsComeFromTheTerminalOrDefaultTo80) {
    PseudoTerminal pty;
    EXPECT_EQ(TerminalColumns(pty.fd()), 132);

    // A terminal that does not know its size reports 0 columns, which must not be taken as a
    // width.
    winsize unknown{};
    ASSERT_EQ(ioctl(pty.fd(), TIOCSWINSZ, &unknown), 0);
    EXPECT_EQ(TerminalColumns(pty.fd()), 80);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(TerminalColumns(fds[1]), 80);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace tuvo
