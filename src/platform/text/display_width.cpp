#include "platform/text/display_width.hpp"

#include <utf8proc.h>

#include <climits>

#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';

// Bytes taken by the escape sequence that starts at `offset` (which holds ESC): a control
// sequence "ESC [ parameters intermediates final", an operating system command "ESC ] ... BEL"
// or "ESC ] ... ESC \", or ESC and one more character. An unfinished sequence runs to the end.
std::size_t EscapeSequenceLength(std::string_view text, std::size_t offset) {
    std::size_t at = offset + 1;
    if (at >= text.size()) return 1;
    if (text[at] == '[') {
        for (++at; at < text.size(); ++at) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c >= 0x40 && c <= 0x7e) return at + 1 - offset;
            if (c < 0x20 || c > 0x3f) break;  // neither a parameter nor an intermediate byte
        }
        return at - offset;
    }
    if (text[at] == ']') {
        for (++at; at < text.size(); ++at) {
            if (text[at] == kBell) return at + 1 - offset;
            if (text[at] == kEscape && at + 1 < text.size() && text[at + 1] == '\\') {
                return at + 2 - offset;
            }
        }
        return at - offset;
    }
    return 2;
}

}  // namespace

int DisplayWidth(std::string_view text) {
    long long width = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A run of printable ASCII, most text, takes a column a byte.
        const std::size_t runStart = at;
        at = PrintableAsciiEnd(text, at);
        width += static_cast<long long>(at - runStart);
        if (at == text.size()) break;
        if (text[at] == kEscape) {
            at += EscapeSequenceLength(text, at);
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {  // ASCII: printable characters take a column, controls none
            width += (byte >= 0x20 && byte != 0x7f) ? 1 : 0;
            ++at;
            continue;
        }
        const Utf8Step step = DecodeUtf8(text, at);
        width += step.valid() ? utf8proc_charwidth(step.codepoint) : 1;
        at += step.size;
    }
    return width > INT_MAX ? INT_MAX : static_cast<int>(width);
}

}  // namespace tuvo
