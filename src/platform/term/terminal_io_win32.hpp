#pragma once

#include <windows.h>

#include <string>

namespace tuvo {

// Turns console input records into the bytes a terminal in raw mode sends for the same keys, so
// that the line editor reads a Windows console as it reads a terminal: characters as UTF-8 (one
// beyond U+FFFF comes in two records), Enter as CR, Backspace, Ctrl+C and Ctrl+D as their control
// characters, and the arrows, Home, End and Delete as escape sequences. Key releases, other keys
// and other events give nothing; Escape gives nothing either, since the line editor would take it
// for the start of a sequence.
class ConsoleKeyTranslator {
  public:
    void Feed(const INPUT_RECORD& record, std::string& bytes);

  private:
    void AppendCharacter(wchar_t unit, std::string& bytes);

    wchar_t highSurrogate_ = 0;  // the first half of a character beyond U+FFFF
};

}  // namespace tuvo
