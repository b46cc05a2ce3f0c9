/*
 * Asks the terminal driver for the width on each call and keeps nothing, so a resized window shows
 * at the next query.
 */
#include <sys/ioctl.h>

#include "platform/term/console.hpp"
#include "platform/term/terminal_io.hpp"

namespace tuvo {
namespace {

constexpr int kDefaultColumns = 80;

}  // namespace

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kDefaultColumns;
    return size.ws_col;
}

int ScreenColumns() {
    return TerminalColumns(kStandardOutput);
}

}  // namespace tuvo
