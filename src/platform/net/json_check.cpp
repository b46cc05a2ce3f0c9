#include "platform/net/json_check.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/byte_words.hpp"
#include "platform/core/decimal.hpp"
#include "platform/core/utf8.hpp"

namespace tuvo {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// A read through the text that checks the grammar as it goes. Each check gives the offset just
// past what it read, or npos when the text there is not what the grammar wants.
class Checker {
  public:
    static constexpr std::size_t kBad = std::string_view::npos;

    Checker(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

    bool WholeTextIsOneValue() {
        std::size_t at = Value(SkipSpace(0));
        return at != kBad && SkipSpace(at) == text_.size();
    }

    // The long containers of the first levels, as the read closed them (each after those within).
    ContainerIndex& index() { return index_; }

  private:
    std::size_t SkipSpace(std::size_t at) const {
        while (at < text_.size() && IsSpace(text_[at])) ++at;
        return at;
    }

    char At(std::size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

    // Containers are read without recursion: `open_` holds the closing bracket of each container
    // that is open, so the depth costs no stack however deep a hostile text nests. Those of the
    // first levels also have their start and count so far in `spans_`.
    std::size_t Value(std::size_t at) {
        while (true) {
            at = OpenOrScalar(at);
            if (at == kBad) return kBad;
            // After a value: commas lead to the next one, closing brackets end containers.
            while (!open_.empty()) {
                at = SkipSpace(at);
                if (At(at) == ',') {
                    if (open_.size() <= kIndexedLevels) ++spans_.back().count;
                    at = SkipSpace(at + 1);
                    if (open_.back() == '}') at = MemberName(at);
                    break;
                }
                if (At(at) != open_.back()) return kBad;
                ++at;
                if (open_.size() <= kIndexedLevels) Close(at);
                open_.pop_back();
            }
            if (at == kBad) return kBad;
            if (open_.empty()) return at;
        }
    }

    // Opens every container that starts at `at` (and their empty forms) down to the first
    // scalar or element; gives the offset after the value that was read last.
    std::size_t OpenOrScalar(std::size_t at) {
        while (At(at) == '[' || At(at) == '{') {
            const char close = At(at) == '[' ? ']' : '}';
            if (static_cast<int>(open_.size()) >= maxDepth_) return kBad;
            const std::size_t start = at;
            at = SkipSpace(at + 1);
            if (At(at) == close) return at + 1;
            open_.push_back(close);
            if (open_.size() <= kIndexedLevels) spans_.push_back({start, 0, 1});
            if (close == '}') {
                at = MemberName(at);
                if (at == kBad) return kBad;
            }
        }
        return Scalar(at);
    }

    // A member's name and its colon; gives the offset of its value.
    std::size_t MemberName(std::size_t at) const {
        if (At(at) != '"') return kBad;
        at = SkipSpace(String(at));
        if (at == kBad || At(at) != ':') return kBad;
        return SkipSpace(at + 1);
    }

    std::size_t Scalar(std::size_t at) const {
        switch (At(at)) {
            case '"':
                return String(at);
            case 't':
                return Literal(at, "true");
            case 'f':
                return Literal(at, "false");
            case 'n':
                return Literal(at, "null");
            default:
                return Number(at);
        }
    }

    std::size_t Literal(std::size_t at, std::string_view word) const {
        return text_.substr(at, word.size()) == word ? at + word.size() : kBad;
    }

    std::size_t String(std::size_t at) const {
        // Printable ASCII other than a quote or a backslash needs no closer look.
        const auto special = [](std::uint64_t bytes) {
            return byte_words::Unprintable(bytes) | byte_words::Equal(bytes, '"') |
                   byte_words::Equal(bytes, '\\');
        };
        for (++at; at < text_.size();) {
            at = byte_words::FindFlagged(text_, at, special);
            if (at == text_.size()) break;
            const auto byte = static_cast<unsigned char>(text_[at]);
            if (byte == '"') return at + 1;
            if (byte < 0x20) return kBad;
            if (byte == '\\') {
                at = Escape(at);
                if (at == kBad) return kBad;
            } else if (byte < 0x80) {
                ++at;
            } else {
                const Utf8Step step = DecodeUtf8(text_, at);
                if (!step.valid()) return kBad;
                at += step.size;
            }
        }
        return kBad;
    }

    // The escape at `at` (its backslash); a \u escape of a surrogate must be half of a pair.
    std::size_t Escape(std::size_t at) const {
        switch (At(at + 1)) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                return at + 2;
            case 'u':
                break;
            default:
                return kBad;
        }
        const int unit = HexUnit(at);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return kBad;
        if (unit < 0xD800 || unit > 0xDBFF) return at + 6;
        const int low = At(at + 6) == '\\' && At(at + 7) == 'u' ? HexUnit(at + 6) : -1;
        return low >= 0xDC00 && low <= 0xDFFF ? at + 12 : kBad;
    }

    // The four hex digits of the \u escape at `at`; -1 when they are not four hex digits.
    int HexUnit(std::size_t at) const {
        int unit = 0;
        for (std::size_t digit = at + 2; digit < at + 6; ++digit) {
            const char c = At(digit);
            if (!IsHexDigit(c)) return -1;
            unit = unit * 16 + (IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return unit;
    }

    std::size_t Digits(std::size_t at) const {
        while (IsDigit(At(at))) ++at;
        return at;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, whose value a double can hold.
    std::size_t Number(std::size_t at) const {
        const std::size_t start = at;
        if (At(at) == '-') ++at;
        if (At(at) == '0') {
            ++at;
        } else if (IsDigit(At(at))) {
            at = Digits(at);
        } else {
            return kBad;
        }
        if (At(at) == '.') {
            if (!IsDigit(At(at + 1))) return kBad;
            at = Digits(at + 1);
        }
        bool exponent = false;
        if ((At(at) | 0x20) == 'e') {
            exponent = true;
            ++at;
            if (At(at) == '+' || At(at) == '-') ++at;
            if (!IsDigit(At(at))) return kBad;
            at = Digits(at);
        }
        // Only an exponent or a long run of digits can pass the largest double.
        constexpr std::size_t kShortest = 309;
        if ((exponent || at - start >= kShortest) && Overflows(text_.substr(start, at - start))) {
            return kBad;
        }
        return at;
    }

    // Whether a number of the grammar is beyond the largest double (one too near zero reads as
    // zero, and is fine).
    static bool Overflows(std::string_view number) {
        double value = 0;
        const std::from_chars_result read =
            ParseDouble(number.data(), number.data() + number.size(), value);
        return read.ec == std::errc::result_out_of_range && AtLeastOne(number);
    }

    // Whether the number's magnitude is at least one: the digits before its first significant
    // one, shifted by its exponent. Only asked of numbers out of a double's range, which are
    // either far above one or far below it.
    static bool AtLeastOne(std::string_view number) {
        std::int64_t exponent = 0;
        const std::size_t e = number.find_first_of("eE");
        if (e != std::string_view::npos) {
            std::size_t at = e + 1;
            const bool negative = number[at] == '-';
            if (number[at] == '-' || number[at] == '+') ++at;
            constexpr std::int64_t kFarBeyondAnyDouble = 1'000'000'000;
            for (; at < number.size() && exponent < kFarBeyondAnyDouble; ++at) {
                exponent = exponent * 10 + (number[at] - '0');
            }
            if (negative) exponent = -exponent;
        }
        const std::string_view significand = number.substr(0, e);
        const std::size_t first = significand.find_first_of("123456789");
        if (first == std::string_view::npos) return false;  // zero
        const std::size_t point = std::min(significand.find('.'), significand.size());
        // The place of the first significant digit: 1 for the units, 0 for tenths, and so on.
        const std::int64_t place = first < point ? static_cast<std::int64_t>(point - first)
                                                 : -static_cast<std::int64_t>(first - point - 1);
        return place + exponent > 0;
    }

    // Ends the innermost open container of the first levels, just before `end`.
    void Close(std::size_t end) {
        ContainerSpan span = spans_.back();
        spans_.pop_back();
        span.end = end;
        if (end - span.start >= kLongContainerBytes) index_.push_back(span);
    }

    // The value, its elements or members, and theirs.
    static constexpr std::size_t kIndexedLevels = 3;

    std::string_view text_;
    int maxDepth_;
    std::vector<char> open_;
    std::vector<ContainerSpan> spans_;
    ContainerIndex index_;
};

}  // namespace

std::optional<ContainerIndex> CheckOneJsonValue(std::string_view text, int maxDepth) {
    Checker checker(text, maxDepth);
    if (!checker.WholeTextIsOneValue()) return std::nullopt;
    ContainerIndex& index = checker.index();
    std::sort(index.begin(), index.end(),
              [](const ContainerSpan& a, const ContainerSpan& b) { return a.start < b.start; });
    return std::move(index);
}

}  // namespace tuvo
