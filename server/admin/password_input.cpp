/*
 * Finds the password for a new account by trying the flag, the environment and standard input in
 * turn. Only the last can prompt, and it does so just when standard input is a terminal, hiding
 * the typing through a scoped guard.
 */
#include "server/admin/password_input.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tuvo::server {

namespace {

// Turns the terminal's echo off for its lifetime.
class EchoOff {
  public:
    EchoOff() : saved_ok_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!saved_ok_) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (saved_ok_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    // Must stay declared before saved_ok_: members are initialized in this order, and the
    // initializer of saved_ok_ fills saved_ through tcgetattr. The other way round, {} would wipe
    // the saved settings.
    termios saved_{};
    bool saved_ok_;
};

std::string PasswordFromStandardInput() {
    std::string line;
    bool read = false;
    if (::isatty(STDIN_FILENO)) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        const EchoOff quiet;
        read = static_cast<bool>(std::getline(std::cin, line));
        // With echo off the user's Enter does not show, so the line is ended here. Prompt and
        // newline go to stderr, leaving standard output to the key pair.
        std::fputs("\n", stderr);
    } else {
        read = static_cast<bool>(std::getline(std::cin, line));
    }
    // An empty line still counts as read and gives an empty password; only input that ends before
    // any character fails.
    if (!read) {
        throw UsageError(std::string("no password: give it on standard input, in ") +
                         kPasswordEnvironment + " or with --password");
    }
    // getline drops "\n" but keeps the "\r" of a CRLF line.
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

}  // namespace

std::string AccountPassword(const Flags& flags) {
    if (auto password = flags.Optional("password")) return *password;
    // A variable that is set but empty is returned as an empty password, without turning to
    // standard input.
    if (const char* password = std::getenv(kPasswordEnvironment)) return password;
    return PasswordFromStandardInput();
}

}  // namespace tuvo::server
