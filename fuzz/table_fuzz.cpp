// The table writer on arbitrary cells: a border, the header, a border, the rows and a border, every
// line as wide as the others.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/text/display_width.hpp"
#include "platform/text/table.hpp"

namespace {

std::vector<std::string> Cells(FuzzedDataProvider& input, std::size_t columns) {
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < columns; ++column) {
        cells.push_back(input.ConsumeRandomLengthString(96));
    }
    return cells;
}

// An escape sequence left open in one cell may take the border after it for its own, so widths
// are only compared for text without the escape character.
bool HoldsEscape(const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        if (cell.find('\x1B') != std::string::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t columns = input.ConsumeIntegralInRange<std::size_t>(1, 5);
    const std::vector<std::string> header = Cells(input, columns);
    bool escapes = HoldsEscape(header);
    std::vector<std::vector<std::string>> rows;
    while (input.remaining_bytes() > 0 && rows.size() < 8) {
        // Rows may be shorter than the header; the missing cells are empty.
        rows.push_back(Cells(input, input.ConsumeIntegralInRange<std::size_t>(0, columns)));
        escapes = escapes || HoldsEscape(rows.back());
    }

    const std::string table = tuvo::RenderTable(header, rows);
    FUZZ_CHECK(!table.empty() && table.back() == '\n');
    const std::string_view border(table.data(), table.find('\n') + 1);
    FUZZ_CHECK(border.starts_with("+-") && border.ends_with("-+\n"));
    FUZZ_CHECK(std::string_view(table).ends_with(border));
    if (escapes) return 0;

    const int width = tuvo::DisplayWidth(border.substr(0, border.size() - 1));
    std::string_view rest(table);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (tuvo::DisplayWidth(rest.substr(0, end)) != width) {
            std::fprintf(stderr, "line not %d columns wide:\n", width);
            std::fwrite(table.data(), 1, table.size(), stderr);
            std::abort();
        }
        rest.remove_prefix(end + 1);
    }
    return 0;
}
