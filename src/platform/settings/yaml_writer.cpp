#include "platform/settings/yaml_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/utf8.hpp"
#include "platform/settings/yaml_plain_scalar.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kBlockIndent = "  ";

// Characters that only a double-quoted scalar can carry: everything outside YAML's printable set,
// and the characters that a reader would take as a line break or as white space to trim. The line
// feed is left to the caller, since a literal block holds it.
bool NeedsEscape(char32_t c) {
    const bool printable = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xD7FF) ||
                           (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || c >= 0x10000;
    return !printable && c != '\n';
}

// Whether any character of the text (other than the line feed, and the tab where allowed) must be
// escaped; invalid UTF-8 counts as such a character.
bool HasCharacterToEscape(std::string_view text, bool tabAllowed) {
    while (!text.empty()) {
        const Utf8Step step = DecodeUtf8(text);
        const auto c = static_cast<char32_t>(step.codepoint);
        if (!step.valid() || (NeedsEscape(c) && !(tabAllowed && c == '\t'))) return true;
        text.remove_prefix(step.size);
    }
    return false;
}

void AppendHexEscape(std::string& out, char prefix, std::uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '\\';
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The characters with a one-letter escape. U+0085 is left to \x85: yaml-cpp reads "\N" as a lone
// byte instead of its UTF-8 form.
constexpr std::pair<char32_t, char> kShortEscapes[] = {
    {0x00, '0'}, {0x07, 'a'}, {0x08, 'b'}, {0x09, 't'},  {0x0A, 'n'},   {0x0B, 'v'},   {0x0C, 'f'},
    {0x0D, 'r'}, {0x1B, 'e'}, {'"', '"'},  {'\\', '\\'}, {0x2028, 'L'}, {0x2029, 'P'},
};

std::optional<char> ShortEscape(char32_t c) {
    for (const auto& [character, letter] : kShortEscapes) {
        if (character == c) return letter;
    }
    return std::nullopt;
}

// A byte that is not valid UTF-8 cannot be carried by YAML at all; it is written as \xXX, which a
// reader takes for the character U+00XX.
std::string DoubleQuoted(std::string_view value) {
    std::string out = "\"";
    while (!value.empty()) {
        const Utf8Step step = DecodeUtf8(value);
        const auto c = static_cast<char32_t>(step.codepoint);
        if (!step.valid()) {
            AppendHexEscape(out, 'x', static_cast<unsigned char>(value[0]), 2);
        } else if (const auto letter = ShortEscape(c)) {
            out += '\\';
            out += *letter;
        } else if (NeedsEscape(c)) {
            const bool oneByte = c <= 0xFF;
            AppendHexEscape(out, oneByte ? 'x' : 'u', c, oneByte ? 2 : 4);
        } else {
            out.append(value.substr(0, step.size));
        }
        value.remove_prefix(step.size);
    }
    return out + "\"";
}

std::string SingleQuoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether the text may stand unquoted as a mapping value without being read differently: no
// blank at either end, no indicator character in front, and no ": " or " #" inside.
bool PlainAllowed(std::string_view value) {
    constexpr std::string_view kIndicators = "[]{},#&*!|>'\"%@`";
    constexpr std::string_view kIndicatorsBeforeBlank = "-?:";
    const char first = value.front();
    const bool blankAfterFirst = value.size() == 1 || IsBlank(value[1]);
    if (IsBlank(first) || IsBlank(value.back()) || value.back() == ':') return false;
    if (kIndicators.find(first) != std::string_view::npos) return false;
    if (kIndicatorsBeforeBlank.find(first) != std::string_view::npos && blankAfterFirst) {
        return false;
    }
    return value.find(": ") == std::string_view::npos && value.find(" #") == std::string_view::npos;
}

// Only what YAML 1.1 reads as something else is quoted: "1e3" and "0o17" are text there and stay
// plain.
bool ReadsAsAnotherType(std::string_view value) {
    return ClassifyPlainScalar(value) != PlainScalarType::Text;
}

// "|" keeps the one final line feed, "|-" strips it, "|+" keeps them all. A value made only of line
// feeds needs "|+", since a block with no content line reads as empty under "|". When the first
// line with content starts with a blank, the indentation is stated ("|2") so that the blank reads
// as content instead of setting the indentation.
std::string LiteralBlock(std::string_view value) {
    const std::size_t firstContent = value.find_first_not_of('\n');
    const std::size_t lastContent = value.find_last_not_of('\n');
    const std::size_t trailingFeeds =
        lastContent == std::string_view::npos ? value.size() : value.size() - lastContent - 1;
    std::string out = "|";
    if (firstContent != std::string_view::npos && value[firstContent] == ' ') out += '2';
    if (trailingFeeds == 0) {
        out += '-';
    } else if (trailingFeeds > 1 || lastContent == std::string_view::npos) {
        out += '+';
    }
    // The line feed that ends the value is written by the mapping, so drop one here.
    std::string_view body = trailingFeeds > 0 ? value.substr(0, value.size() - 1) : value;
    while (true) {
        const std::size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        out += '\n';
        if (!line.empty()) out.append(kBlockIndent).append(line);
        if (end == std::string_view::npos) break;
        body.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace

std::string YamlScalar(std::string_view value) {
    const bool hasLineFeed = value.find('\n') != std::string_view::npos;
    if (hasLineFeed && !HasCharacterToEscape(value, /*tabAllowed=*/true))
        return LiteralBlock(value);
    if (hasLineFeed || HasCharacterToEscape(value, /*tabAllowed=*/false) ||
        ReadsAsAnotherType(value)) {
        return DoubleQuoted(value);
    }
    return PlainAllowed(value) ? std::string(value) : SingleQuoted(value);
}

std::string YamlMapping(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out;
    for (const auto& [key, value] : members) out += key + ": " + YamlScalar(value) + "\n";
    return out;
}

}  // namespace tuvo
