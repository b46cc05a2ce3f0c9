#include <io.h>

#include "platform/core/seam.hpp"
#include "platform/core/wide_text_win32.hpp"
#include "platform/term/console_mode_win32.hpp"
#include "platform/term/raw_mode.hpp"

namespace tuvo {
namespace {

// Keys are read one by one, unechoed, and Ctrl+C is a key like any other.
constexpr DWORD kCookedInput = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
// The line editor's rows wrap at the right edge, and it draws with escape sequences, which a
// console follows in virtual-terminal mode. A console that refuses that mode (the legacy console,
// Windows before 10) has the sequences carried out through the Console API instead (see
// DrawOnConsole).
constexpr DWORD kEditorOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// Read by the control handler, which runs on a thread of its own: plain data set before the
// handler is installed.
HANDLE savedInput = INVALID_HANDLE_VALUE;
DWORD savedInputMode = 0;
HANDLE savedOutput = INVALID_HANDLE_VALUE;  // stays invalid when the output is not a console
DWORD savedOutputMode = 0;

void RestoreModes() {
    SetConsoleMode(savedInput, savedInputMode);
    if (savedOutput != INVALID_HANDLE_VALUE) SetConsoleMode(savedOutput, savedOutputMode);
}

INPUT_RECORD CtrlCKey() {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = 'C';
    key.uChar.UnicodeChar = 0x03;
    key.dwControlKeyState = LEFT_CTRL_PRESSED;
    return record;
}

// In raw mode Ctrl+C arrives as a key. Where it still comes as an event (Wine reading a Unix
// terminal, or another program sending it), it is put into the input as that key, so the prompt
// ends as it does for the key. The events that end the process (Ctrl+Break, the console closing,
// log-off, shut-down) put the modes back first and then take their course.
BOOL WINAPI OnControlEvent(DWORD event) {
    if (event == CTRL_C_EVENT) {
        const INPUT_RECORD key = CtrlCKey();
        DWORD written = 0;
        return WriteConsoleInputW(savedInput, &key, 1, &written);
    }
    RestoreModes();
    return FALSE;
}

class SystemConsoleModes final : public ConsoleModes {
  public:
    bool Set(HANDLE console, DWORD mode) override { return SetConsoleMode(console, mode); }
};

bool SetEditorOutput(HANDLE output, DWORD mode) {
    ConsoleModes& modes = consoleModes();
    return modes.Set(output, mode | kEditorOutput | ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           modes.Set(output, (mode | kEditorOutput) & ~ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace

ConsoleModes& consoleModes() {
    static SystemConsoleModes real;
    return Current<ConsoleModes>(real);
}

bool RawMode::Enter(int fd, std::string& error) {
    if (active_) return true;
    const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD inputMode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &inputMode)) {
        error = SystemMessage(GetLastError());
        return false;
    }
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD outputMode = 0;
    const bool outputIsConsole = GetConsoleMode(output, &outputMode);
    // The handler knows the modes to restore before they change.
    savedInput = input;
    savedInputMode = inputMode;
    savedOutput = outputIsConsole ? output : INVALID_HANDLE_VALUE;
    savedOutputMode = outputMode;
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
    if (!consoleModes().Set(input, inputMode & ~kCookedInput) ||
        (outputIsConsole && !SetEditorOutput(output, outputMode))) {
        error = SystemMessage(GetLastError());
        RestoreModes();
        SetConsoleCtrlHandler(OnControlEvent, FALSE);
        return false;
    }
    active_ = true;
    return true;
}

void RawMode::Leave() {
    if (!active_) return;
    RestoreModes();
    SetConsoleCtrlHandler(OnControlEvent, FALSE);
    active_ = false;
}

}  // namespace tuvo
