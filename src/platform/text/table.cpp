#include "platform/text/table.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/text/case.hpp"
#include "platform/text/display_width.hpp"
#include "platform/text/trim.hpp"
#include "platform/text/wrap.hpp"

namespace tuvo {
namespace {

constexpr int kCellLimit = 30;

using CellLines = std::vector<std::string>;

// Cell text trimmed of Unicode white space (a leading no-break space too), with its line breaks
// (LF, CR LF or CR) turned into blanks.
std::string FlattenCell(std::string_view cell) {
    const std::string_view trimmed = TrimUnicodeWhiteSpace(cell);
    std::string flat;
    flat.reserve(trimmed.size());
    for (std::size_t at = 0; at < trimmed.size(); ++at) {
        const char c = trimmed[at];
        if (c == '\r' && at + 1 < trimmed.size() && trimmed[at + 1] == '\n') continue;
        flat += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return flat;
}

// "access_key" and "access.key" both show as "ACCESS KEY"; line breaks become blanks as in cells.
std::string ShownHeader(std::string_view header) {
    std::string shown = FlattenCell(header);
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '_' || c == '.'; }, ' ');
    return ToUpper(TrimUnicodeWhiteSpace(shown));
}

// The text on lines no wider than the limit, or than its longest word when that is wider.
CellLines WrapCell(const std::string& text, int limit) {
    if (DisplayWidth(text) <= limit) return {text};
    const std::vector<std::string_view> words = SplitAtBlanks(text);
    std::vector<std::int64_t> widths;
    widths.reserve(words.size());
    for (std::string_view word : words) widths.push_back(DisplayWidth(word));
    return JoinLines(words, MinimumRaggednessBreaks(widths, {limit, std::nullopt}));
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

void AppendPadded(std::string& out, std::string_view text, int width, Align align) {
    const int room = std::max(0, width - DisplayWidth(text));
    const int left = align == Align::Right ? room : align == Align::Centre ? room / 2 : 0;
    out.append(static_cast<std::size_t>(left), ' ');
    out += text;
    out.append(static_cast<std::size_t>(room - left), ' ');
}

// Cells laid out in lines; every column as wide as its widest line.
class Layout {
  public:
    explicit Layout(std::size_t columns) : widths_(columns, 0) {}

    // Wraps each cell in turn at the column's limit: 30 columns, or what the column has already
    // grown to. Missing cells are empty.
    std::vector<CellLines> AddRow(const std::vector<std::string>& cells,
                                  std::string (*prepare)(std::string_view)) {
        std::vector<CellLines> row(widths_.size());
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const std::string text = column < cells.size() ? prepare(cells[column]) : "";
            row[column] = WrapCell(text, std::max(kCellLimit, widths_[column]));
            for (const std::string& line : row[column]) {
                widths_[column] = std::max(widths_[column], DisplayWidth(line));
            }
        }
        return row;
    }

    std::string Border() const {
        std::string border = "+";
        for (int width : widths_) {
            border.append(static_cast<std::size_t>(width) + 2, '-');
            border += '+';
        }
        border += '\n';
        return border;
    }

    // One text line per line of the tallest cell; shorter cells continue with blank lines.
    void AppendRow(std::string& out, const std::vector<CellLines>& row, bool header) const {
        std::size_t height = 0;
        for (const CellLines& cell : row) height = std::max(height, cell.size());
        for (std::size_t line = 0; line < height; ++line) {
            out += '|';
            for (std::size_t column = 0; column < widths_.size(); ++column) {
                const std::string_view text =
                    line < row[column].size() ? std::string_view(row[column][line]) : "";
                const Align align = header               ? Align::Centre
                                    : LooksNumeric(text) ? Align::Right
                                                         : Align::Left;
                out += ' ';
                AppendPadded(out, text, widths_[column], align);
                out += " |";
            }
            out += '\n';
        }
    }

  private:
    std::vector<int> widths_;
};

}  // namespace

std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows) {
    std::size_t columns = header.size();
    for (const auto& cells : rows) columns = std::max(columns, cells.size());

    Layout layout(columns);
    const std::vector<CellLines> headerRow = layout.AddRow(header, ShownHeader);
    std::vector<std::vector<CellLines>> dataRows;
    dataRows.reserve(rows.size());
    for (const auto& cells : rows) dataRows.push_back(layout.AddRow(cells, FlattenCell));

    const std::string border = layout.Border();
    std::string table = border;
    layout.AppendRow(table, headerRow, true);
    table += border;
    for (const auto& row : dataRows) layout.AppendRow(table, row, false);
    table += border;
    return table;
}

}  // namespace tuvo
