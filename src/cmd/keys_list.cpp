/*
 * Lists the account's API keys as a table of key, description and local creation date. The handler
 * fetches the list, printKeyList adds the configured key and the console width, and KeyListTable
 * builds the text from these alone, without reading settings or console itself.
 */
#include "cmd/keys_list.hpp"

#include <algorithm>

#include "cmd/local_time.hpp"
#include "platform/core/io.hpp"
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

std::string Unbreaking(const std::string& description, std::size_t size) {
    const std::size_t n = std::min(size, description.size());
    std::string cell;
    // A no-break space takes two bytes in UTF-8 where the blank took one, so n extra bytes are
    // enough even if every replaced byte was a blank.
    cell.reserve(description.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        if (description[i] == ' ') {
            cell += noBreakSpace;
        } else {
            cell += description[i];
        }
    }
    // Copies the rest from byte n on. A multi-byte character split at n stays whole, since its two
    // halves are copied one after the other.
    cell.append(description, n);
    return cell;
}

std::string KeyCell(const KeyStruct& key, const std::string& currentKey) {
    std::string cell = Printable(key.Key);
    // Compares the raw key, not its printable form, which may differ from the configured text.
    if (key.Key == currentKey) {
        cell += Highlight(std::string(noBreakSpace) + "<" + std::string(noBreakSpace) + "CURRENT");
    }
    return cell;
}

void ListHandler(const cli::Args&) {
    printKeyList(Key_List());
}

}  // namespace

const cli::CommandRecord listCmd{"list", "List all available API keys",
                                 "List all available API keys", ListHandler};

std::string KeyListTable(const KeyList& keys, const std::string& currentKey, int consoleWidth) {
    const std::size_t size = UnbreakableBytes(consoleWidth);
    // One reader serves all rows, so the zone need not be read again for each key.
    LocalCalendarReader zone;
    const auto cellsOf = [&](std::size_t row) -> std::vector<std::string> {
        const KeyStruct& key = keys[row];
        return RowOf(KeyCell(key, currentKey),
                     Unbreaking(Printable(key.Description, LineFeeds::Keep), size),
                     LocalDate(key.Created, zone));
    };
    return "\n" + RenderTable({"Access Key", "Description", "Created"}, keys.size(), cellsOf);
}

void printKeyList(const KeyList& keys) {
    out() << KeyListTable(keys, settings().Get("key"), console().Width());
}

}  // namespace tuvo
