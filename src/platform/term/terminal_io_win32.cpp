/*
 * Gives console and redirected handles the same byte-stream interface, choosing the path on each
 * call by whether GetConsoleMode succeeds. Console input goes from key records through
 * ConsoleKeyTranslator, which appends UTF-8 and escape sequences to a process-wide buffer that
 * reads then drain. Console output is written as text or drawn, depending on the console's current
 * mode. Files and pipes use ReadFile and WriteFile with the bytes unchanged.
 */
#include "platform/term/terminal_io_win32.hpp"

#include <io.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/core/utf8.hpp"
#include "platform/core/wide_text_win32.hpp"
#include "platform/term/console_drawing_win32.hpp"
#include "platform/term/terminal_io.hpp"

namespace tuvo {
namespace {

// These keys carry no character, so they are matched by virtual key code and turned into the
// sequences a terminal would send.
constexpr std::array<std::pair<WORD, std::string_view>, 7> kEditingKeys{{
    {VK_LEFT, "\x1b[D"},
    {VK_RIGHT, "\x1b[C"},
    {VK_UP, "\x1b[A"},
    {VK_DOWN, "\x1b[B"},
    {VK_HOME, "\x1b[H"},
    {VK_END, "\x1b[F"},
    {VK_DELETE, "\x1b[3~"},
}};

// A typed Escape is dropped in AppendCharacter, so an escape byte in the translated input always
// begins a sequence from kEditingKeys.
constexpr wchar_t kEscape = 0x1b;
constexpr std::int32_t kReplacement = 0xfffd;
constexpr DWORD kRecordsPerRead = 64;

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xdc00 && unit <= 0xdfff;
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Key presses read from the console but not handed out yet: one read of records may bring more
// bytes than the caller has room for. There is one console input per process.
struct ConsoleInput {
    // Lives as long as the buffer because the two halves of a surrogate pair may come in separate
    // reads.
    ConsoleKeyTranslator translator;
    std::string pending;
};

ConsoleInput& consoleInput() {
    static ConsoleInput input;
    return input;
}

// Waits for key presses at the console and hands out their bytes.
ReadResult ReadKeys(HANDLE console, char* buffer, std::size_t size) {
    ConsoleInput& input = consoleInput();
    // A batch may hold only key releases or other events that yield no bytes; returning then would
    // give a count of 0, which means the end of the input.
    while (input.pending.empty()) {
        std::array<INPUT_RECORD, kRecordsPerRead> records;
        DWORD count = 0;
        if (!ReadConsoleInputW(console, records.data(), kRecordsPerRead, &count)) {
            return {0, static_cast<int>(GetLastError())};
        }
        for (DWORD i = 0; i < count; ++i) input.translator.Feed(records[i], input.pending);
    }
    // What does not fit stays in pending for the next call, so a multi-byte character or sequence
    // may be split between two reads.
    const std::size_t count = std::min(size, input.pending.size());
    std::copy_n(input.pending.begin(), count, buffer);
    input.pending.erase(0, count);
    return {count, 0};
}

}  // namespace

void ConsoleKeyTranslator::Feed(const INPUT_RECORD& record, std::string& bytes) {
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const wchar_t unit = key.uChar.UnicodeChar;
    // A character typed as Alt and digits on the number pad comes with the release of Alt.
    const bool composed = !key.bKeyDown && key.wVirtualKeyCode == VK_MENU && unit != 0;
    if (!key.bKeyDown && !composed) return;
    // One record can stand for several presses of a held key; a count of 0 is taken as one press.
    for (WORD repeat = std::max<WORD>(key.wRepeatCount, 1); repeat > 0; --repeat) {
        if (unit != 0) {
            AppendCharacter(unit, bytes);
            continue;
        }
        const auto* editing =
            std::find_if(kEditingKeys.begin(), kEditingKeys.end(),
                         [&](const auto& entry) { return entry.first == key.wVirtualKeyCode; });
        if (editing != kEditingKeys.end()) bytes += editing->second;
    }
}

// Joins UTF-16 units into code points, keeping a high surrogate in highSurrogate_ until the next
// unit shows whether it has a partner.
void ConsoleKeyTranslator::AppendCharacter(wchar_t unit, std::string& bytes) {
    if (IsLowSurrogate(unit) && highSurrogate_ != 0) {
        // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, a single four-byte UTF-8
        // character.
        AppendUtf8(bytes, 0x10000 + ((highSurrogate_ - 0xd800) << 10) + (unit - 0xdc00));
        highSurrogate_ = 0;
        return;
    }
    // The held half was not followed by its partner, so it becomes U+FFFD and the current unit is
    // handled on its own.
    if (highSurrogate_ != 0) AppendUtf8(bytes, kReplacement);
    highSurrogate_ = 0;
    if (IsHighSurrogate(unit)) {
        highSurrogate_ = unit;
    } else if (IsLowSurrogate(unit)) {
        AppendUtf8(bytes, kReplacement);
    } else if (unit != kEscape) {
        AppendUtf8(bytes, unit);
    }
}

bool IsTerminal(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(HandleOf(fd), &mode) != 0;
}

ReadResult ReadSome(int fd, char* buffer, std::size_t size) {
    const HANDLE handle = HandleOf(fd);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return ReadKeys(handle, buffer, size);
    DWORD count = 0;
    // The length parameter is a 32-bit DWORD; without the cap a larger size would be cut by the
    // cast, 4 GiB becoming 0.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (ReadFile(handle, buffer, wanted, &count, nullptr)) return {count, 0};
    const DWORD error = GetLastError();
    // The writing end of a pipe was closed: the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, static_cast<int>(error)};
}

int WriteAll(int fd, std::string_view bytes) {
    const HANDLE handle = HandleOf(fd);
    if (DWORD mode = 0; GetConsoleMode(handle, &mode)) {
        // Without virtual-terminal processing the console would not follow escape sequences, so
        // DrawOnConsole handles the bytes instead.
        const bool written = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
                                 ? WriteConsoleUtf8(handle, bytes)
                                 : DrawOnConsole(handle, bytes);
        return written ? 0 : static_cast<int>(GetLastError());
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return static_cast<int>(GetLastError());
        }
        // A successful write of nothing would make this loop spin forever, so it counts as a
        // failure.
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return 0;
}

}  // namespace tuvo
