#include "platform/term/console.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/core/seam.hpp"

namespace tuvo {
namespace {

constexpr int kDefaultColumns = 80;

class TerminalConsole final : public Console {
  public:
    int Width() override { return TerminalColumns(STDOUT_FILENO); }
};

}  // namespace

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kDefaultColumns;
    return size.ws_col;
}

Console& console() {
    static TerminalConsole real;
    return Current<Console>(real);
}

}  // namespace tuvo
