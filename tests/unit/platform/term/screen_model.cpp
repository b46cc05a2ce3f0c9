/*
 * Replays terminal output on a grid of cells. Write cuts the bytes into escape sequences, control
 * bytes and characters and hands them to Sequence, Control, and Print or Join, which share the
 * cursor and the grid. The pending wrap ties them together: Print sets it on filling the last
 * column, a control byte or sequence clears it, and Join reads it to find the cell before the
 * cursor. Rows are added by NewRow alone, so cursor moves cannot extend the screen.
 */
#include "screen_model.hpp"

#include <utf8proc.h>

#include <algorithm>

#include "platform/text/display_width.hpp"

namespace tuvo::testing {

void ScreenModel::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const char byte = bytes.front();
        if (byte == '\x1b') {
            // The parameters run from after "ESC [" to the first of these letters: "\x1b[2D" gives
            // "2" and D. Nothing is kept between calls, so a sequence must arrive whole in one
            // Write; otherwise a fault is recorded and the rest of the bytes is dropped.
            const std::size_t final = bytes.find_first_of("ABCDJ", 2);
            if (bytes.size() < 3 || bytes[1] != '[' || final == std::string_view::npos) {
                faults_.push_back("unknown escape sequence");
                return;
            }
            Sequence(bytes.substr(2, final - 2), bytes[final]);
            bytes.remove_prefix(final + 1);
            continue;
        }
        if (static_cast<unsigned char>(byte) < 0x20) {
            Control(byte);
            bytes.remove_prefix(1);
            continue;
        }
        utf8proc_int32_t codepoint = -1;
        utf8proc_ssize_t length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                             static_cast<utf8proc_ssize_t>(bytes.size()), &codepoint);
        // An invalid byte is taken alone and shown as one column, so the loop always moves on.
        if (length <= 0) length = 1;
        const std::string_view character = bytes.substr(0, static_cast<std::size_t>(length));
        const int width = codepoint < 0 ? 1 : DisplayWidth(character);
        if (width == 0) {
            Join(character);
        } else {
            Print(character, width);
        }
        bytes.remove_prefix(static_cast<std::size_t>(length));
    }
}

std::vector<std::string> ScreenModel::Rows() const {
    std::vector<std::string> rows;
    for (const Row& cells : rows_) {
        std::string text;
        for (const std::string& cell : cells) text += cell;
        // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

void ScreenModel::Print(std::string_view character, int width) {
    // With 5 columns and the cursor at column 4, a wide character would end at 6, so it moves down
    // and leaves the last cell as it was.
    if (pendingWrap_ || col_ + width > columns_) {
        NewRow();
        col_ = 0;
    }
    pendingWrap_ = false;
    Row& cells = CurrentRow();
    // Overwriting half of a wide character blanks the other half.
    if (cells[col_].empty() && col_ > 0) cells[col_ - 1] = " ";
    const int after = col_ + width;
    if (after < columns_ && cells[after].empty()) cells[after] = " ";
    cells[col_] = std::string(character);
    for (int i = col_ + 1; i < after; ++i) cells[i] = "";
    col_ = after;
    // The cursor stays on the last column, which keeps it a valid index into the row.
    if (col_ == columns_) {
        col_ = columns_ - 1;
        pendingWrap_ = true;
    }
}

void ScreenModel::Join(std::string_view character) {
    // With a wrap pending the cursor is still on the last character; otherwise it is one past it.
    // The walk back then skips the empty right half of a wide character. At column 0 with no wrap
    // pending there is no cell before, and the mark is dropped.
    int target = pendingWrap_ ? col_ : col_ - 1;
    Row& cells = CurrentRow();
    while (target > 0 && cells[target].empty()) --target;
    if (target >= 0) cells[target] += character;
}

void ScreenModel::Control(char byte) {
    pendingWrap_ = false;
    if (byte == '\r') {
        col_ = 0;
    } else if (byte == '\n') {
        // A line feed keeps the column, as on a terminal without output processing; going to the
        // start of the row takes a carriage return too.
        NewRow();
    } else {
        faults_.push_back("unexpected control byte " + std::to_string(byte));
    }
}

void ScreenModel::Sequence(std::string_view parameters, char final) {
    // A missing count means one, so "\x1b[D" moves a single column.
    const int count = parameters.empty() ? 1 : std::stoi(std::string(parameters));
    pendingWrap_ = false;
    switch (final) {
        case 'A':
            row_ -= count;
            break;
        case 'B':
            row_ += count;
            break;
        case 'C':
            col_ += count;
            break;
        case 'D':
            col_ -= count;
            break;
        case 'J': {
            Row& cells = CurrentRow();
            // Clearing the right half of a wide character clears its left half too.
            if (col_ > 0 && cells[col_].empty()) cells[col_ - 1] = " ";
            std::fill(cells.begin() + col_, cells.end(), " ");
            for (std::size_t r = static_cast<std::size_t>(row_) + 1; r < rows_.size(); ++r) {
                std::fill(rows_[r].begin(), rows_[r].end(), " ");
            }
            return;
        }
    }
    if (row_ < 0 || row_ >= static_cast<int>(rows_.size()) || col_ < 0 || col_ >= columns_) {
        faults_.push_back("cursor moved off the rows written: row " + std::to_string(row_) +
                          " col " + std::to_string(col_));
        // Clamping keeps the cursor inside the grid, so later output can still be replayed after
        // the fault.
        row_ = std::clamp(row_, 0, static_cast<int>(rows_.size()) - 1);
        col_ = std::clamp(col_, 0, columns_ - 1);
    }
}

void ScreenModel::NewRow() {
    ++row_;
    // A row is added just when the cursor steps below the last one; entering an existing row keeps
    // its contents.
    if (row_ == static_cast<int>(rows_.size())) rows_.emplace_back(columns_, " ");
}

ScreenModel::Row& ScreenModel::CurrentRow() {
    return rows_[static_cast<std::size_t>(row_)];
}

}  // namespace tuvo::testing
