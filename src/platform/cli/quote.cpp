/*
 * Turns arbitrary bytes into quoted text for messages. QuotedWith walks the text one UTF-8 step at
 * a time and lets EscapedChar choose the form of each, while BackQuoted scans with NeedsNoEscape
 * first and falls back to double quotes. The loops advance by the step size, so they need
 * DecodeUtf8 to report at least one byte for non-empty text, even for an invalid byte.
 */
#include "platform/cli/quote.hpp"

#include <utf8proc.h>

#include <cstdio>

#include "platform/core/utf8.hpp"

namespace tuvo::cli {
namespace {

bool Printable(std::int32_t codepoint) {
    if (codepoint == ' ') return true;
    utf8proc_category_t category = utf8proc_category(codepoint);
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_SO;
}

std::string Hex(const char* format, unsigned value) {
    // The longest result is \U with eight digits: ten characters and the terminator, which fit.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string EscapedChar(std::string_view character, const Utf8Step& step, char quote) {
    if (!step.valid()) return Hex("\\x%02x", static_cast<unsigned char>(character[0]));
    std::int32_t codepoint = step.codepoint;
    // This has to come before the Printable test, because quotes and backslashes are printable and
    // would otherwise go out bare.
    if (codepoint == quote || codepoint == '\\')
        return std::string{'\\', static_cast<char>(codepoint)};
    if (Printable(codepoint)) return std::string(character);
    switch (codepoint) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\v':
            return "\\v";
        default:
            break;
    }
    auto value = static_cast<unsigned>(codepoint);
    if (value < 0x80) return Hex("\\x%02x", value);
    return value < 0x10000 ? Hex("\\u%04x", value) : Hex("\\U%08x", value);
}

std::string QuotedWith(std::string_view text, char quote) {
    std::string result(1, quote);
    while (!text.empty()) {
        Utf8Step step = DecodeUtf8(text, 0);
        result += EscapedChar(text.substr(0, step.size), step, quote);
        text.remove_prefix(step.size);
    }
    result += quote;
    return result;
}

// Looser than Printable: tabs and backslashes may stand raw between back quotes. A back quote in
// the text would end the quoting early, so it forces the double-quoted form.
bool NeedsNoEscape(std::string_view text) {
    while (!text.empty()) {
        Utf8Step step = DecodeUtf8(text, 0);
        std::int32_t codepoint = step.codepoint;
        bool control = (codepoint < ' ' && codepoint != '\t') || codepoint == 0x7f;
        if (!step.valid() || control || codepoint == '`' || codepoint == 0xfeff) return false;
        text.remove_prefix(step.size);
    }
    return true;
}

}  // namespace

std::string Quoted(std::string_view text) {
    return QuotedWith(text, '"');
}

std::string QuotedChar(std::string_view character) {
    return QuotedWith(character, '\'');
}

std::string BackQuoted(std::string_view text) {
    return NeedsNoEscape(text) ? "`" + std::string(text) + "`" : Quoted(text);
}

std::size_t FirstCharLength(std::string_view text) {
    return DecodeUtf8(text, 0).size;
}

}  // namespace tuvo::cli
