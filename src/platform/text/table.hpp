#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo {

// Draws a bordered text table: centred upper-cased headers, cells wrapped at 30 columns,
// numeric-looking lines aligned right. Returns the whole table, each line ending in "\n".
std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows);

// Writes the cells of one row of a table, by its index, into `cells`: it holds the strings of
// the row before, each emptied but keeping its memory, so a row that appends its cells to them
// allocates nothing once the strings have grown; the function sets the vector's size.
using RowCells = std::function<void(std::size_t row, std::vector<std::string>& cells)>;

// The same table with rows made on demand, each twice: a long table's cells are never all held
// at once.
std::string RenderTable(const std::vector<std::string>& header, std::size_t rowCount,
                        const RowCells& cellsOf);

// Takes a drawn table piece by piece, in order; a piece holds whole lines.
using TableSink = std::function<void(std::string_view piece)>;

// RenderTable's table given to `sink` in pieces as it is drawn, so that a long one is never held
// whole either.
void WriteTable(const std::vector<std::string>& header, std::size_t rowCount,
                const RowCells& cellsOf, const TableSink& sink);

}  // namespace tuvo
