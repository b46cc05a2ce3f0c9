#include <termios.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "platform/term/raw_mode.hpp"

namespace tuvo {
namespace {

constexpr std::array<int, 5> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Read by the signal handler, so plain data set before the handlers are installed.
termios savedMode;
volatile std::sig_atomic_t savedFd = -1;
std::array<struct sigaction, kEndingSignals.size()> previousActions;
std::array<bool, kEndingSignals.size()> handled{};

int SetMode(int fd, int when, const termios& mode) {
    int result;
    do {
        result = tcsetattr(fd, when, &mode);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Async-signal-safe: tcsetattr, sigaction and raise only.
extern "C" void RestoreAndResignal(int signalNumber) {
    const int savedErrno = errno;
    if (savedFd >= 0) tcsetattr(savedFd, TCSANOW, &savedMode);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (kEndingSignals[i] == signalNumber)
            sigaction(signalNumber, &previousActions[i], nullptr);
    }
    // Blocked until this handler returns, then delivered to the previous disposition.
    raise(signalNumber);
    errno = savedErrno;
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_handler = RestoreAndResignal;
    sigfillset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
        handled[i] = previousActions[i].sa_handler != SIG_IGN;
        if (handled[i]) sigaction(kEndingSignals[i], &action, nullptr);
    }
}

void RemoveHandlers() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (handled[i]) sigaction(kEndingSignals[i], &previousActions[i], nullptr);
        handled[i] = false;
    }
}

termios RawFrom(termios mode) {
    mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_cflag |= CS8;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

}  // namespace

bool RawMode::Enter(int fd, std::string& error) {
    if (active_) return true;
    termios original;
    if (tcgetattr(fd, &original) != 0) {
        error = std::system_category().message(errno);
        return false;
    }
    // The handlers know the mode to restore before the mode changes, so no signal can slip in
    // between and leave the terminal raw.
    savedMode = original;
    savedFd = fd;
    InstallHandlers();
    if (SetMode(fd, TCSADRAIN, RawFrom(original)) != 0) {
        error = std::system_category().message(errno);
        RemoveHandlers();
        savedFd = -1;
        return false;
    }
    active_ = true;
    return true;
}

void RawMode::Leave() {
    if (!active_) return;
    SetMode(savedFd, TCSADRAIN, savedMode);
    RemoveHandlers();
    savedFd = -1;
    active_ = false;
}

}  // namespace tuvo
