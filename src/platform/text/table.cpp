#include "platform/text/table.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/text/case.hpp"
#include "platform/text/display_width.hpp"
#include "platform/text/trim.hpp"
#include "platform/text/wrap.hpp"

namespace tuvo {
namespace {

constexpr int kCellLimit = 30;

// One line of a cell and the columns it takes.
struct CellLine {
    std::string text;
    int width = 0;
};
using CellLines = std::vector<CellLine>;

// Cell text trimmed of Unicode white space (a leading no-break space too), with its line breaks
// (LF, CR LF or CR) turned into blanks. A cell that needs neither is taken as it is.
std::string FlattenCell(std::string cell) {
    const std::string_view trimmed = TrimUnicodeWhiteSpace(cell);
    const auto isLineBreak = [](char c) { return c == '\n' || c == '\r'; };
    if (trimmed.find('\n') == std::string_view::npos &&
        trimmed.find('\r') == std::string_view::npos) {
        return trimmed.size() == cell.size() ? std::move(cell) : std::string(trimmed);
    }
    std::string flat;
    flat.reserve(trimmed.size());
    for (std::size_t at = 0; at < trimmed.size(); ++at) {
        const char c = trimmed[at];
        if (c == '\r' && at + 1 < trimmed.size() && trimmed[at + 1] == '\n') continue;
        flat += isLineBreak(c) ? ' ' : c;
    }
    return flat;
}

// "access_key" and "access.key" both show as "ACCESS KEY"; line breaks become blanks as in cells.
std::string ShownHeader(std::string header) {
    std::string shown = FlattenCell(std::move(header));
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '_' || c == '.'; }, ' ');
    return ToUpper(TrimUnicodeWhiteSpace(shown));
}

// Fills `lines` with the text on lines no wider than the limit, or than its longest word when
// that is wider (the vector keeps its capacity from row to row). Gives the width of the widest.
int WrapCell(std::string text, int limit, CellLines& lines) {
    lines.clear();
    const int width = DisplayWidth(text);
    if (width <= limit) {
        lines.push_back({std::move(text), width});
        return width;
    }
    const std::vector<std::string_view> words = SplitAtBlanks(text);
    std::vector<std::int64_t> widths;
    widths.reserve(words.size());
    for (std::string_view word : words) widths.push_back(DisplayWidth(word));
    int widest = 0;
    for (std::string& line :
         JoinLines(words, MinimumRaggednessBreaks(widths, {limit, std::nullopt}))) {
        const int lineWidth = DisplayWidth(line);
        widest = std::max(widest, lineWidth);
        lines.push_back({std::move(line), lineWidth});
    }
    return widest;
}

// Empty, or hyphens, digits, at most one full stop and digits: "42", "-7", "3.5", "-".
bool LooksNumeric(std::string_view line) {
    const std::string_view text = TrimUnicodeWhiteSpace(line);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    while (at < text.size() && text[at] == '-') ++at;
    while (at < text.size() && isDigit(text[at])) ++at;
    if (at < text.size() && text[at] == '.') ++at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at == text.size();
}

enum class Align { Left, Right, Centre };

void AppendPadded(std::string& out, const CellLine& line, int width, Align align) {
    const int room = std::max(0, width - line.width);
    const int left = align == Align::Right ? room : align == Align::Centre ? room / 2 : 0;
    out.append(static_cast<std::size_t>(left), ' ');
    out += line.text;
    out.append(static_cast<std::size_t>(room - left), ' ');
}

// Every column as wide as its widest line. Cells are wrapped at the column's limit when they are
// added: 30 columns, or what the column has already grown to. A row with more cells than any
// before adds columns.
class Layout {
  public:
    // The row's lines, cell by cell, valid until the next row is added.
    const std::vector<CellLines>& AddRow(std::vector<std::string> cells,
                                         std::string (*prepare)(std::string)) {
        if (cells.size() > widths_.size()) widths_.resize(cells.size(), 0);
        row_.resize(widths_.size());
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const int width =
                WrapCell(column < cells.size() ? prepare(std::move(cells[column])) : "",
                         std::max(kCellLimit, widths_[column]), row_[column]);
            widths_[column] = std::max(widths_[column], width);
            for (const CellLine& line : row_[column]) {
                extraBytes_ += static_cast<std::int64_t>(line.text.size()) - line.width;
            }
        }
        return row_;
    }

    const std::vector<int>& widths() const { return widths_; }
    // What the characters of all rows added take beyond one byte per column: with it, the bytes
    // of each text line of the rows are those of a border.
    std::int64_t extraBytes() const { return extraBytes_; }

  private:
    std::vector<int> widths_;
    std::vector<CellLines> row_;  // the last row added; its vectors are reused for the next
    std::int64_t extraBytes_ = 0;
};

std::string Border(const std::vector<int>& widths) {
    std::string border = "+";
    for (int width : widths) {
        border.append(static_cast<std::size_t>(width) + 2, '-');
        border += '+';
    }
    border += '\n';
    return border;
}

std::size_t Height(const std::vector<CellLines>& row) {
    std::size_t height = 0;
    for (const CellLines& cell : row) height = std::max(height, cell.size());
    return height;
}

const CellLine kBlankLine;

// One text line per line of the tallest cell; shorter cells, and the cells of columns that a
// later row added, continue with blank lines.
void AppendRow(std::string& out, const std::vector<CellLines>& row, const std::vector<int>& widths,
               bool header) {
    const std::size_t height = Height(row);
    for (std::size_t line = 0; line < height; ++line) {
        out += '|';
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const bool filled = column < row.size() && line < row[column].size();
            const CellLine& cell = filled ? row[column][line] : kBlankLine;
            const Align align = header                    ? Align::Centre
                                : LooksNumeric(cell.text) ? Align::Right
                                                          : Align::Left;
            out += ' ';
            AppendPadded(out, cell, widths[column], align);
            out += " |";
        }
        out += '\n';
    }
}

}  // namespace

// Two passes over the rows: the first finds the widths of the columns and the size of the table;
// the second wraps each row again, exactly as the first did, and draws it. So only one row's lines
// are held at a time, and the table is written into one allocation of its final size.
std::string RenderTable(const std::vector<std::string>& header, std::size_t rowCount,
                        const RowCells& cellsOf) {
    Layout measured;
    measured.AddRow(header, ShownHeader);
    std::size_t lines = 0;
    for (std::size_t row = 0; row < rowCount; ++row) {
        lines += Height(measured.AddRow(cellsOf(row), FlattenCell));
    }
    const std::vector<int>& widths = measured.widths();
    const std::string border = Border(widths);

    Layout drawn;
    const std::vector<CellLines>& headerRow = drawn.AddRow(header, ShownHeader);
    std::string table;
    const std::int64_t bytes =
        static_cast<std::int64_t>((lines + Height(headerRow) + 3) * border.size()) +
        measured.extraBytes();
    // Two bytes more, so that a caller can set the table off with a line break before and after
    // without a copy of it.
    table.reserve(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)) + 2);
    table += border;
    AppendRow(table, headerRow, widths, true);
    table += border;
    for (std::size_t row = 0; row < rowCount; ++row) {
        AppendRow(table, drawn.AddRow(cellsOf(row), FlattenCell), widths, false);
    }
    table += border;
    return table;
}

std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows) {
    return RenderTable(header, rows.size(), [&](std::size_t row) { return rows[row]; });
}

}  // namespace tuvo
