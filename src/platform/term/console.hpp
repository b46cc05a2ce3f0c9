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

}  // namespace tuvo
