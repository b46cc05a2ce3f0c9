#include "platform/text/trim.hpp"

#include <cstdint>

#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

// Unicode's White_Space property, which has held these characters since Unicode 6.3.
bool IsUnicodeWhiteSpace(std::int32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view TrimUnicodeWhiteSpace(std::string_view text) {
    // Text that starts and ends with a printable ASCII byte other than a blank has nothing to trim.
    const auto isPlain = [](char c) { return c > ' ' && c < 0x7f; };
    if (!text.empty() && isPlain(text.front()) && isPlain(text.back())) return text;
    // An ASCII byte is always a character of its own, so text that ends in one that is not white
    // space needs only its start trimmed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80 &&
        !IsUnicodeWhiteSpace(static_cast<unsigned char>(text.back()))) {
        std::size_t first = 0;
        while (true) {
            const Utf8Step step = DecodeUtf8(text, first);
            if (!step.valid() || !IsUnicodeWhiteSpace(step.codepoint)) return text.substr(first);
            first += step.size;
        }
    }
    std::size_t first = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = DecodeUtf8(text, at);
        if (!step.valid() || !IsUnicodeWhiteSpace(step.codepoint)) {
            if (first == std::string_view::npos) first = at;
            end = at + step.size;
        }
        at += step.size;
    }
    if (first == std::string_view::npos) return {};
    return text.substr(first, end - first);
}

}  // namespace tuvo
