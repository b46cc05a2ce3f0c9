// Linked into a second build of tuvo.exe (tuvo_legacy_console.exe) that plays a console without
// virtual-terminal sequences, such as the legacy console: every console mode with
// ENABLE_VIRTUAL_TERMINAL_PROCESSING is refused, others are set. Installed before main runs.
//
// Wine's console keeps what such a console shows in its screen buffer, but hands the escape
// sequences written to it on to the Unix terminal, which follows them: the terminal's screen is
// no proof. So, when TUVO_CONSOLE_SCREEN_FILE names a file, the rows of the screen buffer, up to
// the cursor's, are written there when the program ends (UTF-8, trailing blanks removed, each row
// ended by a line feed): the screen as the console itself holds it.

#include <windows.h>

#include <fstream>
#include <string>

#include "platform/core/seam.hpp"
#include "platform/core/wide_text_win32.hpp"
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

std::wstring ScreenFile() {
    wchar_t path[MAX_PATH] = {};
    const DWORD size = GetEnvironmentVariableW(L"TUVO_CONSOLE_SCREEN_FILE", path, MAX_PATH);
    return size > 0 && size < MAX_PATH ? path : L"";
}

std::string ScreenRows(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleScreenBufferInfo(console, &screen)) return "no console screen buffer\n";
    std::string rows;
    std::wstring row(static_cast<std::size_t>(screen.dwSize.X), L' ');
    for (SHORT y = 0; y <= screen.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, row.data(), screen.dwSize.X, {0, y}, &read);
        std::wstring_view shown(row.data(), read);
        while (!shown.empty() && shown.back() == L' ') shown.remove_suffix(1);
        rows += tuvo::Utf8FromWide(shown) + "\n";
    }
    return rows;
}

struct LegacyConsole {
    RefusingVirtualTerminal modes;
    tuvo::ScopedOverride<tuvo::ConsoleModes> useModes{modes};

    ~LegacyConsole() {
        if (const std::wstring path = ScreenFile(); !path.empty()) {
            std::ofstream(path.c_str(), std::ios::binary)
                << ScreenRows(GetStdHandle(STD_OUTPUT_HANDLE));
        }
    }
};

LegacyConsole legacyConsole;

}  // namespace
