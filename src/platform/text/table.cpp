#include "platform/text/table.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/core/utf8.hpp"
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

// Trims the cell of Unicode white space (a leading no-break space too) and turns its line
// breaks (LF, CR LF or CR) into blanks, in place: the text only ever gets shorter. Gives whether
// the cell is printable ASCII, whose width is its size; most cells are, and have nothing to change.
bool FlattenCell(std::string& cell) {
    if (!cell.empty() && PrintableAsciiEnd(cell, 0) == cell.size() && cell.front() != ' ' &&
        cell.back() != ' ') {
        return true;
    }
    const std::string_view trimmed = TrimUnicodeWhiteSpace(cell);
    if (trimmed.empty()) {  // which need not point into the cell
        cell.clear();
        return false;
    }
    const std::size_t start = static_cast<std::size_t>(trimmed.data() - cell.data());
    const std::size_t end = start + trimmed.size();
    if (trimmed.find('\n') == std::string_view::npos &&
        trimmed.find('\r') == std::string_view::npos) {
        cell.erase(end);
        cell.erase(0, start);
        return false;
    }
    std::size_t kept = 0;
    for (std::size_t at = start; at < end; ++at) {
        const char c = cell[at];
        if (c == '\r' && at + 1 < end && cell[at + 1] == '\n') continue;
        cell[kept++] = c == '\n' || c == '\r' ? ' ' : c;
    }
    cell.resize(kept);
    return false;
}

// "access_key" and "access.key" both show as "ACCESS KEY"; line breaks become blanks as in cells.
// Gives false: the width of the header is measured.
bool ShowHeader(std::string& header) {
    FlattenCell(header);
    std::replace_if(
        header.begin(), header.end(), [](char c) { return c == '_' || c == '.'; }, ' ');
    header = ToUpper(TrimUnicodeWhiteSpace(header));
    return false;
}

// Fills `lines` with the text on lines no wider than the limit, or than its longest word when
// that is wider. Gives the width of the widest. A text that fits is swapped with the line it
// becomes, so the vector and its strings keep their memory from row to row; `text` is left
// with the old line's. Printable ASCII (`ascii`) takes a column a byte.
int WrapCell(std::string& text, bool ascii, int limit, CellLines& lines) {
    constexpr std::size_t kMostColumns = std::numeric_limits<int>::max();
    const int width =
        ascii ? static_cast<int>(std::min(text.size(), kMostColumns)) : DisplayWidth(text);
    if (width <= limit) {
        lines.resize(1);
        lines.front().text.swap(text);
        lines.front().width = width;
        return width;
    }
    lines.clear();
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

// Appends " line |", the line padded to `width` columns: blanks first, then the text over them.
void AppendCell(std::string& out, const CellLine& line, int width, Align align) {
    const int room = std::max(0, width - line.width);
    const int left = align == Align::Right ? room : align == Align::Centre ? room / 2 : 0;
    const std::size_t at = out.size();
    out.resize(at + line.text.size() + static_cast<std::size_t>(room) + 3, ' ');
    std::copy(line.text.begin(), line.text.end(),
              out.begin() + static_cast<std::ptrdiff_t>(at + 1 + static_cast<std::size_t>(left)));
    out.back() = '|';
}

// Every column as wide as its widest line. Cells are wrapped at the column's limit when they are
// added: 30 columns, or what the column has already grown to. A row with more cells than any
// before adds columns.
class Layout {
  public:
    // The row's lines, cell by cell, valid until the next row is added. The cells are prepared
    // (`prepare` gives whether a cell is then printable ASCII) and wrapped in place; the vector
    // comes back with as many strings as there are columns, holding no text that counts.
    const std::vector<CellLines>& AddRow(std::vector<std::string>& cells,
                                         bool (*prepare)(std::string&)) {
        if (cells.size() > widths_.size()) widths_.resize(cells.size(), 0);
        cells.resize(widths_.size());  // the columns the row lacks are empty
        row_.resize(widths_.size());
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const bool ascii = prepare(cells[column]);
            const int width =
                WrapCell(cells[column], ascii, std::max(kCellLimit, widths_[column]), row_[column]);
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
            AppendCell(out, cell, widths[column], align);
        }
        out += '\n';
    }
}

}  // namespace

// Two passes over the rows: the first finds the widths of the columns and the size of the table;
// the second wraps each row again, exactly as the first did, and draws it. So only one row's lines
// are held at a time, and the table passes through one buffer of at most about kPieceBytes.
void WriteTable(const std::vector<std::string>& header, std::size_t rowCount,
                const RowCells& cellsOf, const TableSink& sink) {
    constexpr std::size_t kPieceBytes = 256 * 1024;
    // One row's cells at a time, their strings reused from row to row.
    std::vector<std::string> cells;
    const auto rowCells = [&](std::size_t row) -> std::vector<std::string>& {
        for (std::string& cell : cells) cell.clear();
        cellsOf(row, cells);
        return cells;
    };
    const auto headerCells = [&]() -> std::vector<std::string>& { return cells = header; };

    Layout measured;
    measured.AddRow(headerCells(), ShowHeader);
    std::size_t lines = 0;
    for (std::size_t row = 0; row < rowCount; ++row) {
        lines += Height(measured.AddRow(rowCells(row), FlattenCell));
    }
    const std::vector<int>& widths = measured.widths();
    const std::string border = Border(widths);

    Layout drawn;
    const std::vector<CellLines>& headerRow = drawn.AddRow(headerCells(), ShowHeader);
    const std::int64_t bytes =
        static_cast<std::int64_t>((lines + Height(headerRow) + 3) * border.size()) +
        measured.extraBytes();
    std::string piece;
    piece.reserve(std::min(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)),
                           kPieceBytes + border.size()));
    piece += border;
    AppendRow(piece, headerRow, widths, true);
    piece += border;
    for (std::size_t row = 0; row < rowCount; ++row) {
        AppendRow(piece, drawn.AddRow(rowCells(row), FlattenCell), widths, false);
        if (piece.size() >= kPieceBytes) {
            sink(piece);
            piece.clear();
        }
    }
    piece += border;
    sink(piece);
}

std::string RenderTable(const std::vector<std::string>& header, std::size_t rowCount,
                        const RowCells& cellsOf) {
    std::string table;
    WriteTable(header, rowCount, cellsOf, [&](std::string_view piece) { table += piece; });
    return table;
}

std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows) {
    return RenderTable(header, rows.size(), [&](std::size_t row, std::vector<std::string>& cells) {
        cells.assign(rows[row].begin(), rows[row].end());
    });
}

}  // namespace tuvo
