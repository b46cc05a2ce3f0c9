#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tuvo {

// Draws a bordered text table: centred upper-cased headers, cells wrapped at 30 columns,
// numeric-looking lines aligned right. Returns the whole table, each line ending in "\n".
std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows);

// The cells of one row of a table, by its index.
using RowCells = std::function<std::vector<std::string>(std::size_t row)>;

// A row's cells taken as they are (a braced list would copy each of them).
template <class... Cells>
std::vector<std::string> RowOf(Cells&&... cells) {
    std::vector<std::string> row;
    row.reserve(sizeof...(cells));
    (row.emplace_back(std::forward<Cells>(cells)), ...);
    return row;
}

// The same table with rows made on demand, each twice: a long table's cells are never all held
// at once.
std::string RenderTable(const std::vector<std::string>& header, std::size_t rowCount,
                        const RowCells& cellsOf);

}  // namespace tuvo
