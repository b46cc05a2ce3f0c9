#pragma once

namespace tuvo {

// Facts about the console, replaceable in tests with ScopedOverride<Console>.
class Console {
  public:
    virtual ~Console() = default;
    // The width the program's tables are laid out for (ScreenColumns).
    virtual int Width() = 0;
};

Console& console();

// Columns of the terminal open on `fd`; 80 when `fd` is not a terminal or reports no width.
int TerminalColumns(int fd);

// The width the program's screens are laid out for: the columns of the terminal on standard
// output; always 80 at a Windows console, so that every screen there looks the same whatever the
// window's size.
int ScreenColumns();

}  // namespace tuvo
