#pragma once

#include <string>
#include <vector>

namespace tuvo {

// What a key press asks the line editor to do.
enum class KeyAction {
    Insert,     // put `text` (one character, or one byte that is not valid UTF-8) at the cursor
    Enter,      // accept the line
    Interrupt,  // Ctrl+C
    EndOfFile,  // Ctrl+D
    Left,
    Right,
    Home,
    End,
    Backspace,    // delete the character before the cursor
    Delete,       // delete the character under the cursor
    KillToStart,  // Ctrl+U
    KillToEnd,    // Ctrl+K
};

struct Key {
    KeyAction action;
    std::string text;  // for Insert only

    bool operator==(const Key&) const = default;
};

// Turns the bytes a terminal in raw mode sends into key presses: control characters, the escape
// sequences of the editing keys in their common variants (CSI and SS3 forms, with or without
// modifier parameters) and UTF-8 characters assembled from their bytes. Sequences it does not
// know are swallowed whole so that they never reach the text.
class KeyDecoder {
  public:
    // Feeds one byte; appends the key presses it completes (none, one or two) to `keys`.
    void Feed(unsigned char byte, std::vector<Key>& keys);

  private:
    enum class State { Ground, Escape, Csi, Ss3, Utf8 };

    void Ground(unsigned char byte, std::vector<Key>& keys);
    void FinishCsi(unsigned char final, std::vector<Key>& keys);

    State state_ = State::Ground;
    std::string pending_;  // UTF-8 bytes of an unfinished character, or CSI parameter bytes
    std::size_t utf8Length_ = 0;
};

}  // namespace tuvo
