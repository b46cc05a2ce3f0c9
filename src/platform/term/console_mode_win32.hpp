#pragma once

#include <windows.h>

namespace tuvo {

// Sets the mode of a console for the prompts. Replaceable in tests (ScopedOverride<ConsoleModes>)
// by one that plays a console refusing a mode, as consoles without virtual-terminal sequences
// refuse ENABLE_VIRTUAL_TERMINAL_PROCESSING.
class ConsoleModes {
  public:
    virtual ~ConsoleModes() = default;
    virtual bool Set(HANDLE console, DWORD mode) = 0;
};

ConsoleModes& consoleModes();

}  // namespace tuvo
