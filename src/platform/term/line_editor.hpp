#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/key_decoder.hpp"

namespace tuvo {

// One line of input at a raw-mode terminal, as a state machine: it is fed the bytes the terminal
// sends and produces the exact bytes to write back. It edits by character cluster (a combining
// mark moves and is deleted with the character it belongs to) and places the cursor by display
// width, so wide characters and lines longer than the terminal is wide edit correctly.
//
// Enter accepts the line, Ctrl+C interrupts it, Ctrl+D ends the input whatever the line holds;
// each of the three leaves the cursor at the start of the row below the line. The prompt is taken
// to start at the first column of a row; rows and columns below count from there.
class LineEditor {
  public:
    enum class Status { Editing, Accepted, Interrupted, EndOfFile };

    // `columns` is the terminal width; with `hidden` nothing typed is shown.
    LineEditor(std::string_view prompt, int columns, bool hidden);

    void Feed(unsigned char byte);

    Status status() const { return status_; }
    // The line as typed so far; the answer once accepted.
    const std::string& Text() const { return text_; }
    // Bytes of Text() before the cursor.
    std::size_t CursorOffset() const;
    // The bytes to write to the terminal since the last call (the prompt comes first).
    std::string TakeOutput();

  private:
    struct Position {
        int row = 0;
        int col = 0;
        bool operator==(const Position&) const = default;
    };
    // One user-perceived character: a base character with the marks that belong to it.
    struct Cluster {
        std::size_t size = 0;  // bytes in the text
        int width = 0;
        Position end;                     // where the cursor is after writing it
        std::int32_t lastCodepoint = -1;  // -1 for a byte that is not valid UTF-8
        std::int32_t breakState = 0;      // grapheme segmentation state after lastCodepoint
    };

    void Apply(const Key& key);
    void Insert(std::string_view character);
    void Erase(std::size_t from, std::size_t to);
    void Finish(Status status);

    // Appends characters (or stray bytes) after the last cluster, joining it where no grapheme
    // break falls between; true when the first one joined the cluster that was last.
    bool AppendUnits(std::string_view text);
    bool AppendUnit(std::string_view unit, std::int32_t codepoint);
    // Removes the clusters from `from` on and gives their bytes.
    std::string TakeTail(std::size_t from);
    std::size_t OffsetOf(std::size_t index) const;

    bool IsZeroWidth(std::size_t index) const;
    Position StartAfter(Position previous, int width) const;
    Position PositionAfter(std::size_t count) const;
    Position CursorPosition() const;
    Position Normalized(Position position) const;
    void Relayout(std::size_t from);

    void Redraw(std::size_t from, bool clearTail, bool zeroWidthAround);
    void PlaceCursor();
    void MoveTo(Position target);
    void LeavePendingWrap();
    bool IsPendingWrap(Position position) const { return position.col >= columns_; }
    void Write(std::string_view bytes);

    std::string prompt_;
    int columns_;
    bool hidden_;
    Status status_ = Status::Editing;
    KeyDecoder decoder_;
    std::vector<Key> keys_;
    Position origin_;  // just after the prompt
    std::string text_;
    std::vector<Cluster> clusters_;  // text_ cut into clusters
    std::size_t cursor_ = 0;         // clusters before the cursor
    Position screen_;                // where the terminal's cursor is
    std::string output_;
};

}  // namespace tuvo
