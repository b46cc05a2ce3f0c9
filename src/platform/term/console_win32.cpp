#include <io.h>
#include <windows.h>

#include "platform/term/console.hpp"

namespace tuvo {
namespace {

constexpr int kDefaultColumns = 80;

}  // namespace

// The width of the console's screen buffer, where its lines wrap.
int TerminalColumns(int fd) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info) ||
        info.dwSize.X <= 0) {
        return kDefaultColumns;
    }
    return info.dwSize.X;
}

int ScreenColumns() {
    return kDefaultColumns;
}

}  // namespace tuvo
