#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tuvo {

// Draws a bordered text table: centred upper-cased headers, cells wrapped at 30 columns,
// numeric-looking lines aligned right. Returns the whole table, each line ending in "\n".
std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows);

// The cells of one row of a table, by its index.
using RowCells = std::function<std::vector<std::string>(std::size_t row)>;

// The same table with rows made on demand, each twice: a long table's cells are never all held
// at once.
std::string RenderTable(const std::vector<std::string>& header, std::size_t rowCount,
                        const RowCells& cellsOf);

}  // namespace tuvo
