#include "platform/term/line_editor.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <utility>

#include "platform/text/display_width.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClearToEndOfScreen = "\x1b[J";

// Calls `visit(unit, codepoint)` for each character of `text`; a byte that does not start a valid
// UTF-8 character is a unit of its own with codepoint -1.
template <class Visit>
void ForEachUnit(std::string_view text, Visit visit) {
    while (!text.empty()) {
        utf8proc_int32_t codepoint = -1;
        utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                             static_cast<utf8proc_ssize_t>(text.size()), &codepoint);
        if (length <= 0) {
            length = 1;
            codepoint = -1;
        }
        visit(text.substr(0, static_cast<std::size_t>(length)), codepoint);
        text.remove_prefix(static_cast<std::size_t>(length));
    }
}

int UnitWidth(std::string_view unit, std::int32_t codepoint) {
    return codepoint < 0 ? 1 : DisplayWidth(unit);
}

// C1 control characters would be taken as commands by some terminals when echoed.
bool IsC1Control(std::int32_t codepoint) {
    return codepoint >= 0x80 && codepoint <= 0x9f;
}

std::string CursorMove(int count, char direction) {
    return "\x1b[" + std::to_string(count) + direction;
}

}  // namespace

LineEditor::LineEditor(std::string_view prompt, int columns, bool hidden)
    : prompt_(prompt), columns_(std::max(columns, 1)), hidden_(hidden) {
    // The terminal writes the prompt in one go: zero-width characters never move the cursor.
    ForEachUnit(prompt, [this](std::string_view unit, std::int32_t codepoint) {
        int width = UnitWidth(unit, codepoint);
        if (width == 0) return;
        Position start = StartAfter(origin_, width);
        origin_ = {start.row, start.col + width};
    });
    screen_ = origin_;
    Write(prompt);
}

void LineEditor::Feed(unsigned char byte) {
    if (status_ != Status::Editing) return;
    decoder_.Feed(byte, keys_);
    for (const Key& key : keys_) {
        if (status_ == Status::Editing) Apply(key);
    }
    keys_.clear();
}

std::size_t LineEditor::CursorOffset() const {
    return OffsetOf(cursor_);
}

std::string LineEditor::TakeOutput() {
    return std::exchange(output_, {});
}

void LineEditor::Apply(const Key& key) {
    const std::size_t count = clusters_.size();
    switch (key.action) {
        case KeyAction::Enter:
            Finish(Status::Accepted);
            return;
        case KeyAction::Interrupt:
            Finish(Status::Interrupted);
            return;
        case KeyAction::EndOfFile:
            Finish(Status::EndOfFile);
            return;
        case KeyAction::Insert:
            Insert(key.text);
            break;
        case KeyAction::Left:
            if (cursor_ > 0) --cursor_;
            break;
        case KeyAction::Right:
            if (cursor_ < count) ++cursor_;
            break;
        case KeyAction::Home:
            cursor_ = 0;
            break;
        case KeyAction::End:
            cursor_ = count;
            break;
        case KeyAction::Backspace:
            if (cursor_ > 0) Erase(cursor_ - 1, cursor_);
            break;
        case KeyAction::Delete:
            if (cursor_ < count) Erase(cursor_, cursor_ + 1);
            break;
        case KeyAction::KillToStart:
            if (cursor_ > 0) Erase(0, cursor_);
            break;
        case KeyAction::KillToEnd:
            if (cursor_ < count) Erase(cursor_, count);
            break;
    }
    PlaceCursor();
}

void LineEditor::Insert(std::string_view character) {
    bool control = false;
    ForEachUnit(character, [&control](std::string_view, std::int32_t codepoint) {
        control = control || IsC1Control(codepoint);
    });
    if (control) return;

    const bool hadTail = cursor_ < clusters_.size();
    const bool zeroWidthAround = IsZeroWidth(cursor_) || (cursor_ > 0 && IsZeroWidth(cursor_ - 1));
    std::string tail = TakeTail(cursor_);
    const bool joined = AppendUnits(character);
    const std::size_t changedFrom = joined ? cursor_ - 1 : cursor_;
    cursor_ = clusters_.size();
    AppendUnits(tail);
    Relayout(changedFrom);
    Redraw(changedFrom, hadTail || joined, zeroWidthAround);
}

void LineEditor::Erase(std::size_t from, std::size_t to) {
    const bool zeroWidthAround = IsZeroWidth(from) || (from > 0 && IsZeroWidth(from - 1));
    const std::string tail = TakeTail(to);
    TakeTail(from);
    const bool joined = AppendUnits(tail);
    const std::size_t changedFrom = joined ? from - 1 : from;
    cursor_ = changedFrom;
    Relayout(changedFrom);
    Redraw(changedFrom, true, zeroWidthAround);
}

void LineEditor::Finish(Status status) {
    if (!hidden_) MoveTo(Normalized(PositionAfter(clusters_.size())));
    Write(kLineEnd);
    status_ = status;
}

bool LineEditor::AppendUnits(std::string_view text) {
    bool first = true;
    bool firstJoined = false;
    ForEachUnit(text, [&](std::string_view unit, std::int32_t codepoint) {
        const bool joined = AppendUnit(unit, codepoint);
        if (first) firstJoined = joined;
        first = false;
    });
    return firstJoined;
}

bool LineEditor::AppendUnit(std::string_view unit, std::int32_t codepoint) {
    const int width = UnitWidth(unit, codepoint);
    if (!clusters_.empty() && codepoint >= 0 && clusters_.back().lastCodepoint >= 0) {
        Cluster& last = clusters_.back();
        std::int32_t state = last.breakState;
        if (!utf8proc_grapheme_break_stateful(last.lastCodepoint, codepoint, &state)) {
            text_ += unit;
            last.size += unit.size();
            last.width += width;
            last.lastCodepoint = codepoint;
            last.breakState = state;
            return true;
        }
    }
    // Segmentation may start afresh after a break.
    text_ += unit;
    clusters_.push_back({unit.size(), width, {}, codepoint, 0});
    return false;
}

std::string LineEditor::TakeTail(std::size_t from) {
    const std::size_t offset = OffsetOf(from);
    std::string tail = text_.substr(offset);
    text_.resize(offset);
    clusters_.resize(from);
    return tail;
}

// Counted from the end, so that the work is proportional to what follows, as with every edit.
std::size_t LineEditor::OffsetOf(std::size_t index) const {
    std::size_t offset = text_.size();
    for (std::size_t i = index; i < clusters_.size(); ++i) offset -= clusters_[i].size;
    return offset;
}

// A character that does not fit on the rest of the row starts the next one; zero-width characters
// stay where they are, even at the right edge.
LineEditor::Position LineEditor::StartAfter(Position previous, int width) const {
    if (width > 0 && previous.col > 0 && previous.col + width > columns_) {
        return {previous.row + 1, 0};
    }
    return previous;
}

bool LineEditor::IsZeroWidth(std::size_t index) const {
    return index < clusters_.size() && clusters_[index].width == 0;
}

LineEditor::Position LineEditor::PositionAfter(std::size_t count) const {
    return count == 0 ? origin_ : clusters_[count - 1].end;
}

LineEditor::Position LineEditor::CursorPosition() const {
    if (cursor_ == clusters_.size()) return PositionAfter(cursor_);
    return StartAfter(PositionAfter(cursor_), clusters_[cursor_].width);
}

// A position at the right edge shows as the start of the next row.
LineEditor::Position LineEditor::Normalized(Position position) const {
    return IsPendingWrap(position) ? Position{position.row + 1, 0} : position;
}

void LineEditor::Relayout(std::size_t from) {
    for (std::size_t i = from; i < clusters_.size(); ++i) {
        Position start = StartAfter(PositionAfter(i), clusters_[i].width);
        clusters_[i].end = {start.row, start.col + clusters_[i].width};
    }
}

// Rewrites the line from cluster `from` on, after clearing what was shown there when asked.
// The terminal draws a zero-width character into the cell of the character before it, so when
// one is near the change, writing starts again at the last character with width before it (or at
// the prompt): that clears the cell of what it held and puts a zero-width character at the right
// edge back on the full row where it belongs.
void LineEditor::Redraw(std::size_t from, bool clearTail, bool zeroWidthAround) {
    if (hidden_) return;
    bool fromPrompt = false;
    if (zeroWidthAround || IsZeroWidth(from)) {
        while (from > 0 && IsZeroWidth(from - 1)) --from;
        if (from == 0) {
            fromPrompt = true;
        } else {
            --from;
        }
    }
    MoveTo(fromPrompt ? Position{} : Normalized(PositionAfter(from)));
    if (clearTail) Write(kClearToEndOfScreen);
    if (fromPrompt) {
        Write(prompt_);
        screen_ = origin_;
    }
    if (from < clusters_.size()) {
        Write(std::string_view(text_).substr(OffsetOf(from)));
        screen_ = PositionAfter(clusters_.size());
    }
    PlaceCursor();
}

void LineEditor::PlaceCursor() {
    if (!hidden_) MoveTo(Normalized(CursorPosition()));
}

// Moves by relative steps to a position that is not at the right edge.
void LineEditor::MoveTo(Position target) {
    LeavePendingWrap();
    if (target.row < screen_.row) Write(CursorMove(screen_.row - target.row, 'A'));
    if (target.row > screen_.row) Write(CursorMove(target.row - screen_.row, 'B'));
    if (target.col > screen_.col) Write(CursorMove(target.col - screen_.col, 'C'));
    if (target.col < screen_.col) Write(CursorMove(screen_.col - target.col, 'D'));
    screen_ = target;
}

// After writing up to the right edge a terminal keeps the cursor on the last column until the
// next character; a line end takes it to the start of the next row, a known place.
void LineEditor::LeavePendingWrap() {
    if (!IsPendingWrap(screen_)) return;
    Write(kLineEnd);
    screen_ = {screen_.row + 1, 0};
}

void LineEditor::Write(std::string_view bytes) {
    output_ += bytes;
}

}  // namespace tuvo
