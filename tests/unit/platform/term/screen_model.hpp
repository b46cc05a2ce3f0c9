#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tuvo::testing {

// A model of a VT100-style terminal screen of fixed width and unbounded height, enough to check
// what a line editor's output shows: printing by display width with the deferred wrap at the
// right edge (the cursor stays on the last column until the next printable character), wide
// characters that do not fit moving to the next row, zero-width characters joining the cell
// before, CR, LF, the relative cursor moves CSI n A/B/C/D and CSI J. Anything else, or a move
// that leaves the rows written so far, is recorded as a fault.
class ScreenModel {
  public:
    explicit ScreenModel(int columns) : columns_(columns) {}

    void Write(std::string_view bytes);

    // Each row with trailing blanks removed; trailing empty rows left out.
    std::vector<std::string> Rows() const;
    int row() const { return row_; }
    int col() const { return col_; }
    bool pendingWrap() const { return pendingWrap_; }
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    using Row =
        std::vector<std::string>;  // one cell per column; "" is a wide character's right half

    void Print(std::string_view character, int width);
    void Join(std::string_view character);
    void Control(char byte);
    void Sequence(std::string_view parameters, char final);
    void NewRow();
    Row& CurrentRow();

    int columns_;
    std::vector<Row> rows_{Row(static_cast<std::size_t>(columns_), " ")};
    int row_ = 0;
    int col_ = 0;
    bool pendingWrap_ = false;
    std::vector<std::string> faults_;
};

}  // namespace tuvo::testing
