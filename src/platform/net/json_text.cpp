#include "platform/net/json_text.hpp"

#include <charconv>
#include <cstdint>

#include "platform/core/decimal.hpp"
#include "platform/core/utf8.hpp"

namespace tuvo::json_text {
namespace {

constexpr std::size_t kEscapeLength = 6;  // \uXXXX

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The offset just past the string token that starts at `at`: at the first quote after it that
// follows an even number of backslashes.
std::size_t StringEnd(std::string_view text, std::size_t at) {
    for (std::size_t quote = text.find('"', at + 1); quote != std::string_view::npos;
         quote = text.find('"', quote + 1)) {
        std::size_t backslashes = 0;
        while (text[quote - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return quote + 1;
    }
    return text.size();
}

// The offset just past the object or array that starts at `at`.
std::size_t ContainerEnd(std::string_view text, std::size_t at) {
    std::size_t open = 0;
    std::size_t next = at;
    while (next < text.size()) {
        const char c = text[next];
        if (c == '"') {
            next = StringEnd(text, next);
            continue;
        }
        if (c == '{' || c == '[') ++open;
        if ((c == '}' || c == ']') && --open == 0) return next + 1;
        ++next;
    }
    return text.size();
}

// The offset just past a number or a literal (true, false, null).
std::size_t ScalarEnd(std::string_view text, std::size_t at) {
    std::size_t next = at;
    while (next < text.size() && !IsSpace(text[next]) && text[next] != ',' && text[next] != ']' &&
           text[next] != '}') {
        ++next;
    }
    return next;
}

std::int32_t HexUnit(std::string_view escape) {
    std::int32_t unit = 0;
    for (const char c : escape.substr(2, 4)) {
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Appends the character of the \u escape at `at` (joining a surrogate pair); gives the offset
// after it.
std::size_t AppendUnicodeEscape(std::string_view content, std::size_t at, std::string& out) {
    const std::int32_t unit = HexUnit(content.substr(at, kEscapeLength));
    const std::size_t after = at + kEscapeLength;
    if (unit >= 0xD800 && unit <= 0xDBFF && content.substr(after, 2) == "\\u") {
        const std::int32_t low = HexUnit(content.substr(after, kEscapeLength));
        if (low >= 0xDC00 && low <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            return after + kEscapeLength;
        }
    }
    AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD
    return after;
}

// A number of at most 15 digits and nothing else (which a double holds exactly), read without the
// general conversion; nullopt for any other, and for -0, whose sign only the double keeps.
std::optional<double> ShortInteger(std::string_view number) {
    constexpr std::size_t kExactDigits = 15;
    const bool negative = !number.empty() && number.front() == '-';
    const std::string_view digits = number.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > kExactDigits) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative && value == 0) return std::nullopt;
    return static_cast<double>(negative ? -value : value);
}

char EscapedCharacter(char letter) {
    switch (letter) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return letter;  // ", \ and /
    }
}

}  // namespace

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

std::size_t ValueEnd(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    switch (text[at]) {
        case '"':
            return StringEnd(text, at);
        case '{':
        case '[':
            return ContainerEnd(text, at);
        default:
            return ScalarEnd(text, at);
    }
}

std::string DecodeString(std::string_view token) {
    const std::string_view content = token.substr(1, token.size() - 2);
    std::size_t escape = content.find('\\');
    if (escape == std::string_view::npos) return std::string(content);  // most texts
    std::string decoded;
    decoded.reserve(content.size());
    std::size_t copied = 0;
    for (; escape != std::string_view::npos; escape = content.find('\\', copied)) {
        decoded.append(content.substr(copied, escape - copied));
        if (content[escape + 1] == 'u') {
            copied = AppendUnicodeEscape(content, escape, decoded);
        } else {
            decoded += EscapedCharacter(content[escape + 1]);
            copied = escape + 2;
        }
    }
    decoded.append(content.substr(copied));
    return decoded;
}

std::string_view StringText(std::string_view token, std::string& scratch) {
    const std::string_view content = token.substr(1, token.size() - 2);
    if (content.find('\\') == std::string_view::npos) return content;
    scratch = DecodeString(token);
    return scratch;
}

double NumberValue(std::string_view number) {
    if (const std::optional<double> whole = ShortInteger(number)) return *whole;
    double value = 0;
    const std::from_chars_result read =
        ParseDouble(number.data(), number.data() + number.size(), value);
    // Too large a number never gets here; too small a one reads as zero, as strtod reads it.
    if (read.ec == std::errc::result_out_of_range) return number.front() == '-' ? -0.0 : 0.0;
    return value;
}

}  // namespace tuvo::json_text
