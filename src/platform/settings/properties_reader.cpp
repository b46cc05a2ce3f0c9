#include <charconv>
#include <vector>

#include "platform/core/utf8.hpp"
#include "platform/settings/format_readers.hpp"

namespace tuvo {
namespace {

bool IsPropertiesBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f';
}

std::string_view TrimLeadingBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsPropertiesBlank(text[start])) ++start;
    return text.substr(start);
}

// Cuts the text into lines at "\n", "\r\n" or "\r".
std::vector<std::string_view> NaturalLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        lines.push_back(text.substr(0, end));
        std::size_t next = end;
        if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        text.remove_prefix(next);
    }
    return lines;
}

// An odd number of backslashes at the end of a line joins the next line to it.
bool EndsInContinuation(std::string_view line) {
    const std::size_t lastOther = line.find_last_not_of('\\');
    const std::size_t backslashes =
        lastOther == std::string_view::npos ? line.size() : line.size() - lastOther - 1;
    return backslashes % 2 == 1;
}

// Joins continued lines and drops blank lines and comment lines (a comment is never continued).
std::vector<std::string> LogicalLines(std::string_view text) {
    std::vector<std::string> logical;
    bool continuing = false;
    for (const std::string_view natural : NaturalLines(text)) {
        std::string_view line = TrimLeadingBlanks(natural);
        if (!continuing) {
            if (line.empty() || line[0] == '#' || line[0] == '!') continue;
            logical.emplace_back();
        }
        continuing = EndsInContinuation(line);
        if (continuing) line.remove_suffix(1);
        logical.back().append(line);
    }
    return logical;
}

std::optional<char32_t> HexUnit(std::string_view digits) {
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.size() != 4 || error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return static_cast<char32_t>(value);
}

// A \u escape: one UTF-16 unit, combined with the low surrogate escape that may follow a high one.
// Moves pos past what it used; nullopt when the four hex digits are not there.
std::optional<char32_t> UnicodeEscape(std::string_view raw, std::size_t& pos) {
    const auto unit = HexUnit(raw.substr(pos, 4));
    if (!unit) return std::nullopt;
    pos += 4;
    const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
    const auto low =
        raw.compare(pos, 2, "\\u") == 0 ? HexUnit(raw.substr(pos + 2, 4)) : std::nullopt;
    if (!high || !low || *low < 0xDC00 || *low > 0xDFFF) return unit;  // unpaired: U+FFFD later
    pos += 6;
    return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
}

// Resolves the escapes \t \n \r \f, \uXXXX and \c for any other c. A malformed \u escape makes
// the file unreadable.
std::optional<std::string> Unescape(std::string_view raw) {
    constexpr std::string_view kLetters = "tnrf";
    constexpr std::string_view kCharacters = "\t\n\r\f";
    std::string out;
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const char c = raw[pos++];
        if (c != '\\') {
            out += c;
        } else if (pos < raw.size() && raw[pos] == 'u') {
            const auto codePoint = UnicodeEscape(raw, ++pos);
            if (!codePoint) return std::nullopt;
            AppendUtf8(out, static_cast<std::int32_t>(*codePoint));
        } else if (pos < raw.size()) {
            const std::size_t letter = kLetters.find(raw[pos]);
            out += letter == std::string_view::npos ? raw[pos] : kCharacters[letter];
            ++pos;
        }
    }
    return out;
}

}  // namespace

// Each logical line is a name, then blanks and at most one "=" or ":", then the value. The name
// ends at the first "=", ":" or blank that is not escaped.
std::optional<ConfigMembers> ParsePropertiesMembers(std::string_view text) {
    ConfigMembers members;
    for (const std::string& line : LogicalLines(text)) {
        std::size_t nameEnd = 0;
        while (nameEnd < line.size() && line[nameEnd] != '=' && line[nameEnd] != ':' &&
               !IsPropertiesBlank(line[nameEnd])) {
            nameEnd += line[nameEnd] == '\\' ? 2 : 1;
        }
        nameEnd = std::min(nameEnd, line.size());
        std::string_view rest = TrimLeadingBlanks(std::string_view(line).substr(nameEnd));
        if (!rest.empty() && (rest[0] == '=' || rest[0] == ':')) {
            rest = TrimLeadingBlanks(rest.substr(1));
        }
        const auto name = Unescape(std::string_view(line).substr(0, nameEnd));
        const auto value = Unescape(rest);
        if (!name || !value) return std::nullopt;
        SetMember(members, *name, *value);
    }
    return members;
}

}  // namespace tuvo
