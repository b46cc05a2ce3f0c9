#include "platform/term/console_drawing_win32.hpp"

#include <algorithm>
#include <charconv>

#include "platform/core/wide_text_win32.hpp"

namespace tuvo {
namespace {

constexpr char kEscape = '\x1b';

bool SamePlace(COORD a, COORD b) {
    return a.X == b.X && a.Y == b.Y;
}

// Where the cursor went after a write that ended on the last column: the start of the next row.
// While the cursor is still there, the terminal's cursor is on the last column of the row above.
// Kept between writes, since the editor writes a row's last character and the line end after it
// at different times; a cursor moved elsewhere in between (other output) ends it.
struct WrapAtEdge {
    HANDLE console = nullptr;
    COORD cursor{};
    bool pending = false;
};

WrapAtEdge& wrapAtEdge() {
    static WrapAtEdge wrap;
    return wrap;
}

bool IsControl(char byte) {
    return static_cast<unsigned char>(byte) < 0x20;
}

// One piece of the editor's output: a run of characters, a run of control characters (line ends),
// or one escape sequence with its parameter (0 when it has none) and final character.
struct Piece {
    std::string_view text;
    int parameter = 0;
    char final = 0;
};

// Cuts the next piece off `bytes`. An escape that starts no control sequence, or an unfinished
// sequence at the end, comes out as a piece with nothing to do.
Piece NextPiece(std::string_view& bytes) {
    if (bytes.front() != kEscape) {
        const bool control = IsControl(bytes.front());
        const auto end = std::find_if(bytes.begin(), bytes.end(), [control](char byte) {
            return byte == kEscape || IsControl(byte) != control;
        });
        Piece piece{.text = bytes.substr(0, static_cast<std::size_t>(end - bytes.begin()))};
        bytes.remove_prefix(piece.text.size());
        return piece;
    }
    if (bytes.size() < 2 || bytes[1] != '[') {
        bytes.remove_prefix(1);
        return {};
    }
    std::size_t end = 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3f) ++end;
    Piece piece;
    std::from_chars(bytes.data() + 2, bytes.data() + end, piece.parameter);
    if (end < bytes.size()) piece.final = bytes[end++];
    bytes.remove_prefix(end);
    return piece;
}

// The terminal's cursor: where the console's is, unless a write just ended on the last column.
COORD TerminalCursor(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& screen) {
    const WrapAtEdge& wrap = wrapAtEdge();
    const COORD cursor = screen.dwCursorPosition;
    if (wrap.pending && wrap.console == console && SamePlace(wrap.cursor, cursor) && cursor.Y > 0) {
        return {static_cast<SHORT>(screen.dwSize.X - 1), static_cast<SHORT>(cursor.Y - 1)};
    }
    return cursor;
}

// Puts the console's cursor where the terminal's is before anything but more text is written.
bool LeaveWrapAtEdge(HANDLE console) {
    WrapAtEdge& wrap = wrapAtEdge();
    if (!wrap.pending) return true;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleScreenBufferInfo(console, &screen)) return false;
    const COORD cursor = TerminalCursor(console, screen);
    wrap.pending = false;
    return SamePlace(cursor, screen.dwCursorPosition) || SetConsoleCursorPosition(console, cursor);
}

// Writes a run of characters or of control characters. A run of characters is written on its own
// so that a wrap at its end is seen: some consoles (Wine's) wrap only when the next character
// comes within the same write, others (Windows') at once.
bool WriteText(HANDLE console, std::string_view text) {
    const bool characters = !IsControl(text.front());
    if (!characters && !LeaveWrapAtEdge(console)) return false;
    WrapAtEdge& wrap = wrapAtEdge();
    wrap.pending = false;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!WriteConsoleUtf8(console, text) || !GetConsoleScreenBufferInfo(console, &screen)) {
        return false;
    }
    // Characters that leave the cursor at the start of a row ended on the last column.
    if (characters && screen.dwCursorPosition.X == 0) {
        wrap = {console, screen.dwCursorPosition, true};
    }
    return true;
}

SHORT Clamped(int value, SHORT last) {
    return static_cast<SHORT>(std::clamp(value, 0, static_cast<int>(last)));
}

// Erases from the cursor to the end of the window's last row (or of the cursor's row, should the
// cursor be below the window), in the colours text is written in; the cursor stays.
bool EraseToEndOfScreen(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& screen) {
    const COORD cursor = screen.dwCursorPosition;
    const int lastRow = std::max<int>(screen.srWindow.Bottom, cursor.Y);
    const auto cells =
        static_cast<DWORD>(screen.dwSize.X - cursor.X + screen.dwSize.X * (lastRow - cursor.Y));
    DWORD written = 0;
    return FillConsoleOutputCharacterW(console, L' ', cells, cursor, &written) &&
           FillConsoleOutputAttribute(console, screen.wAttributes, cells, cursor, &written);
}

bool CarryOut(HANDLE console, const Piece& sequence) {
    if (!LeaveWrapAtEdge(console)) return false;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleScreenBufferInfo(console, &screen)) return false;
    const int count = std::max(sequence.parameter, 1);
    const SHORT lastColumn = static_cast<SHORT>(screen.dwSize.X - 1);
    const SHORT lastRow = static_cast<SHORT>(screen.dwSize.Y - 1);
    COORD cursor = screen.dwCursorPosition;
    switch (sequence.final) {
        case 'A':
            cursor.Y = Clamped(cursor.Y - count, lastRow);
            break;
        case 'B':
            cursor.Y = Clamped(cursor.Y + count, lastRow);
            break;
        case 'C':
            cursor.X = Clamped(cursor.X + count, lastColumn);
            break;
        case 'D':
            cursor.X = Clamped(cursor.X - count, lastColumn);
            break;
        case 'J':  // from the cursor on (0, the default): the editor erases no other part
            return sequence.parameter != 0 || EraseToEndOfScreen(console, screen);
        default:
            return true;
    }
    return SetConsoleCursorPosition(console, cursor);
}

}  // namespace

bool DrawOnConsole(HANDLE console, std::string_view bytes) {
    while (!bytes.empty()) {
        const Piece piece = NextPiece(bytes);
        const bool drawn = piece.final != 0     ? CarryOut(console, piece)
                           : piece.text.empty() ? true
                                                : WriteText(console, piece.text);
        if (!drawn) return false;
    }
    return true;
}

}  // namespace tuvo
