#include "platform/net/string_repair.hpp"

#include <cstdint>
#include <utility>

#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kEscapeLength = 6;                            // \uXXXX

bool IsHighSurrogate(std::int32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(std::int32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape at `at`, or -1 when there is none.
std::int32_t EscapedUnit(std::string_view text, std::size_t at) {
    if (text.size() < at + kEscapeLength || text[at] != '\\' || text[at + 1] != 'u') return -1;
    std::int32_t unit = 0;
    for (std::size_t i = at + 2; i < at + kEscapeLength; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// Copies the text, replacing pieces of it; untouched stretches are copied in one go.
class Rewriter {
  public:
    explicit Rewriter(std::string_view text) : text_(text) {}

    void Replace(std::size_t from, std::size_t to) {
        out_.append(text_.substr(copied_, from - copied_)).append(kReplacementCharacter);
        copied_ = to;
        changed_ = true;
    }

    std::optional<std::string> Finish() {
        if (!changed_) return std::nullopt;
        out_.append(text_.substr(copied_));
        return std::move(out_);
    }

  private:
    std::string_view text_;
    std::string out_;
    std::size_t copied_ = 0;
    bool changed_ = false;
};

// Handles the escape at `at` inside a string; gives the offset after it.
std::size_t RepairEscape(std::string_view text, std::size_t at, Rewriter& rewriter) {
    const std::int32_t unit = EscapedUnit(text, at);
    if (unit < 0) return at + 2;  // a one-letter escape, or a bad one the parser will refuse
    if (IsHighSurrogate(unit) && IsLowSurrogate(EscapedUnit(text, at + kEscapeLength))) {
        return at + 2 * kEscapeLength;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        rewriter.Replace(at, at + kEscapeLength);
    }
    return at + kEscapeLength;
}

}  // namespace

std::optional<std::string> RepairJsonStrings(std::string_view text) {
    Rewriter rewriter(text);
    bool inString = false;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (!inString) {
            inString = c == '"';
            ++at;
        } else if (c == '"') {
            inString = false;
            ++at;
        } else if (c == '\\') {
            at = RepairEscape(text, at, rewriter);
        } else {
            const Utf8Step step = DecodeUtf8(text, at);
            if (!step.valid()) rewriter.Replace(at, at + 1);
            at += step.size;
        }
    }
    return rewriter.Finish();
}

}  // namespace tuvo
