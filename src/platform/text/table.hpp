#pragma once

#include <string>
#include <vector>

namespace tuvo {

// Draws a bordered text table: centred upper-cased headers, cells wrapped at 30 columns,
// numeric-looking lines aligned right. Returns the whole table, each line ending in "\n".
std::string RenderTable(const std::vector<std::string>& header,
                        const std::vector<std::vector<std::string>>& rows);

}  // namespace tuvo
