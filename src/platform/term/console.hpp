#pragma once

namespace tuvo {

// Facts about the console, replaceable in tests with ScopedOverride<Console>.
class Console {
  public:
    virtual ~Console() = default;
    // Width in columns of the terminal on standard output; 80 when it is not a terminal.
    virtual int Width() = 0;
};

Console& console();

// Columns of the terminal open on `fd`; 80 when `fd` is not a terminal or reports no width.
int TerminalColumns(int fd);

}  // namespace tuvo
