/*
 * Text is copied in alternating steps: a run of printable ASCII goes over whole, then the
 * character that ended it is decoded and either copied or replaced.
 */
#include "platform/text/printable.hpp"

#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::int32_t kDelete = 0x7f;
constexpr std::int32_t kFirstC1 = 0x80;
constexpr std::int32_t kLastC1 = 0x9f;

// Caret notation: the control character's code with bit 6 flipped (0x1b -> '[', 0x7f -> '?').
char Caret(std::int32_t control) {
    // The mask drops bit 7, so a C1 code gets the letter of its C0 counterpart: 0x9b becomes 0x1b,
    // then 0x5b, '['.
    return static_cast<char>((control & 0x7f) ^ 0x40);
}

}  // namespace

std::string Printable(std::string_view text, LineFeeds lineFeeds) {
    std::string printable;
    AppendPrintable(printable, text, lineFeeds);
    return printable;
}

void AppendPrintable(std::string& printable, std::string_view text, LineFeeds lineFeeds) {
    // A lower estimate, since ESC grows from one byte to two. `text` must not view `printable`,
    // whose bytes may move here.
    printable.reserve(printable.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t plain = PrintableAsciiEnd(text, at);
        if (plain > at) {
            printable.append(text.substr(at, plain - at));
            at = plain;
            continue;
        }
        const Utf8Step step = DecodeUtf8(text, at);
        const std::int32_t c = step.codepoint;
        // Tested first, so that the ranges below judge only decoded characters.
        if (!step.valid()) {
            printable += kReplacementCharacter;
        } else if (c == '\n' && lineFeeds == LineFeeds::Keep) {
            printable += '\n';
        } else if (c < 0x20 || c == kDelete) {
            printable += '^';
            printable += Caret(c);
        } else if (c >= kFirstC1 && c <= kLastC1) {
            printable += "M-^";
            printable += Caret(c);
        } else {
            printable.append(text.substr(at, step.size));
        }
        at += step.size;
    }
}

}  // namespace tuvo
