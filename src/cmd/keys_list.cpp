#include "cmd/keys_list.hpp"

#include <algorithm>

#include "cmd/local_time.hpp"
#include "platform/core/io.hpp"
#include "platform/core/kept_until_exit.hpp"
#include "platform/settings/settings.hpp"
#include "platform/term/console.hpp"
#include "platform/text/printable.hpp"
#include "platform/text/table.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

constexpr std::string_view noBreakSpace = "\u00A0";

// How many leading bytes of a description keep their blanks together: what a console wider than
// 80 columns has to spare, but never more than 100.
std::size_t UnbreakableBytes(int consoleWidth) {
    // A width of 80 or less gives 0, 120 gives 40, 160 gives 80, and 161 or more gives 100.
    const int spare = consoleWidth - 80;
    if (spare > 80) return 100;
    return spare > 0 ? static_cast<std::size_t>(spare) : 0;
}

// Appends the description with its blanks among the first `size` bytes made no-break spaces.
void AppendUnbreaking(std::string& cell, std::string_view description, std::size_t size) {
    const std::size_t n = std::min(size, description.size());
    cell.reserve(cell.size() + description.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        if (description[i] == ' ') {
            cell += noBreakSpace;
        } else {
            cell += description[i];
        }
    }
    cell.append(description.substr(n));
}

void AppendKeyCell(std::string& cell, const KeyStruct& key, const std::string& currentKey) {
    AppendPrintable(cell, key.Key);
    if (key.Key == currentKey) {
        cell += Highlight(std::string(noBreakSpace) + "<" + std::string(noBreakSpace) + "CURRENT");
    }
}

void ListHandler(const cli::Args&) {
    printKeyList(KeptUntilExit(Key_List()));
}

// KeyListTable's text, given to `sink` in pieces.
void WriteKeyListTable(const KeyList& keys, const std::string& currentKey, int consoleWidth,
                       const TableSink& sink) {
    const std::size_t size = UnbreakableBytes(consoleWidth);
    LocalDates dates;
    std::string description;  // made printable, then unbreaking; reused from row to row
    const auto cellsOf = [&](std::size_t row, std::vector<std::string>& cells) {
        const KeyStruct& key = keys[row];
        cells.resize(3);
        AppendKeyCell(cells[0], key, currentKey);
        description.clear();
        AppendPrintable(description, key.Description, LineFeeds::Keep);
        AppendUnbreaking(cells[1], description, size);
        dates.Append(cells[2], key.Created);
    };
    sink("\n");
    WriteTable({"Access Key", "Description", "Created"}, keys.size(), cellsOf, sink);
}

}  // namespace

const cli::CommandRecord listCmd{"list", "List all available API keys",
                                 "List all available API keys", ListHandler};

std::string KeyListTable(const KeyList& keys, const std::string& currentKey, int consoleWidth) {
    std::string table;
    WriteKeyListTable(keys, currentKey, consoleWidth,
                      [&](std::string_view piece) { table += piece; });
    return table;
}

void printKeyList(const KeyList& keys) {
    WriteKeyListTable(keys, settings().Get("key"), console().Width(),
                      [](std::string_view piece) { out() << piece; });
}

}  // namespace tuvo
