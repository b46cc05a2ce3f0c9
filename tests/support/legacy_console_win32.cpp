// Linked into a second build of tuvo.exe (tuvo_legacy_console.exe) that plays a console without
// virtual-terminal sequences, such as the legacy console: every console mode with
// ENABLE_VIRTUAL_TERMINAL_PROCESSING is refused, others are set. Installed before main runs.

#include <windows.h>

#include "platform/core/seam.hpp"
#include "platform/term/console_mode_win32.hpp"

namespace {

class RefusingVirtualTerminal final : public tuvo::ConsoleModes {
  public:
    bool Set(HANDLE console, DWORD mode) override {
        if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        return SetConsoleMode(console, mode);
    }
};

RefusingVirtualTerminal legacyConsole;
const tuvo::ScopedOverride<tuvo::ConsoleModes> useLegacyConsole(legacyConsole);

}  // namespace
