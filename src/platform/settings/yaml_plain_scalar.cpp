#include "platform/settings/yaml_plain_scalar.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/core/decimal.hpp"
#include "platform/settings/config_members.hpp"

namespace tuvo {
namespace {

// Words match exactly in these spellings, so "yEs" stays text.
constexpr std::pair<std::string_view, bool> kBooleanWords[] = {
    {"y", true},      {"Y", true},    {"yes", true},  {"Yes", true},    {"YES", true},
    {"n", false},     {"N", false},   {"no", false},  {"No", false},    {"NO", false},
    {"true", true},   {"True", true}, {"TRUE", true}, {"false", false}, {"False", false},
    {"FALSE", false}, {"on", true},   {"On", true},   {"ON", true},     {"off", false},
    {"Off", false},   {"OFF", false},
};
constexpr std::string_view kNullWords[] = {"", "~", "null", "Null", "NULL"};
constexpr std::string_view kInfinityWords[] = {".inf", ".Inf", ".INF"};
constexpr std::string_view kNanWords[] = {".nan", ".NaN", ".NAN"};

constexpr std::string_view kDecimal = "0123456789";
constexpr std::string_view kDecimalOrUnderscore = "0123456789_";

template <std::size_t N>
bool IsOneOf(std::string_view text, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), text) != std::end(words);
}

// The optional separates "not a boolean word" from false, so callers must test for presence before
// they read the value.
std::optional<bool> BooleanWord(std::string_view text) {
    for (const auto& [word, value] : kBooleanWords) {
        if (word == text) return value;
    }
    return std::nullopt;
}

// Holds for empty text too: the "1." form relies on that after its dot, while callers that need a
// character check for one themselves.
bool AllIn(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool StartsWithDigit(std::string_view text, char lowest = '0') {
    return !text.empty() && text[0] >= lowest && text[0] <= '9';
}

struct Signed {
    bool negative;
    std::string_view body;
};

// Takes off one sign at most; "--1" leaves "-1" as the body, which no number pattern accepts.
Signed SplitSign(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        return {text[0] == '-', text.substr(1)};
    return {false, text};
}

// The ":[0-5]?[0-9]" groups that follow the first group of a base-60 number.
bool AreSexagesimalGroups(std::string_view groups) {
    // Each round eats one colon and its group. ":30:15" passes, while ":60" fails because the
    // first of two digits may not exceed 5.
    while (!groups.empty()) {
        if (groups[0] != ':') return false;
        groups.remove_prefix(1);
        const std::size_t length = std::min(groups.find(':'), groups.size());
        const std::string_view group = groups.substr(0, length);
        const bool valid =
            (length == 1 && StartsWithDigit(group)) ||
            (length == 2 && group[0] >= '0' && group[0] <= '5' && StartsWithDigit(group.substr(1)));
        if (!valid) return false;
        groups.remove_prefix(length);
    }
    return true;
}

// [1-9][0-9_]*(:[0-5]?[0-9])+ for integers; floats also allow a leading 0.
bool IsSexagesimal(std::string_view text, char lowestLeadingDigit) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view head = text.substr(0, colon);
    return StartsWithDigit(head, lowestLeadingDigit) && AllIn(head, kDecimalOrUnderscore) &&
           AreSexagesimalGroups(text.substr(colon));
}

// An integer in one of its YAML 1.1 forms; for base 60 the digits keep their colons.
struct IntegerForm {
    bool negative;
    int base;
    std::string_view digits;
};

// Tells the base from the prefix and strips it, so "010" gives the digits "10" in base 8, which is
// 8. "08" matches nothing here: 8 is no octal digit, and decimal and base 60 refuse a leading
// zero.
std::optional<IntegerForm> MatchInteger(std::string_view text) {
    const auto [negative, body] = SplitSign(text);
    // The size check comes first because substr throws when its start lies past the end.
    const std::string_view afterPrefix = body.size() > 2 ? body.substr(2) : std::string_view{};
    if (body.starts_with("0b") && !afterPrefix.empty() && AllIn(afterPrefix, "01_")) {
        return IntegerForm{negative, 2, afterPrefix};
    }
    if (body.starts_with("0x") && !afterPrefix.empty() &&
        AllIn(afterPrefix, "0123456789abcdefABCDEF_")) {
        return IntegerForm{negative, 16, afterPrefix};
    }
    if (body == "0") return IntegerForm{negative, 10, body};
    if (body.size() > 1 && body[0] == '0' && AllIn(body.substr(1), "01234567_")) {
        return IntegerForm{negative, 8, body.substr(1)};
    }
    if (StartsWithDigit(body, '1') && AllIn(body, kDecimalOrUnderscore)) {
        return IntegerForm{negative, 10, body};
    }
    if (IsSexagesimal(body, '1')) return IntegerForm{negative, 60, body};
    return std::nullopt;
}

// ([0-9][0-9_]*)?\.[0-9_]*([eE][-+][0-9]+)?  or  [0-9][0-9_]*(:[0-5]?[0-9])+\.[0-9_]*
bool IsFiniteFloatBody(std::string_view body) {
    const std::size_t dot = body.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view whole = body.substr(0, dot);
    const std::string_view afterDot = body.substr(dot + 1);
    // A colon before the dot selects base 60, a form without an exponent, so "1:30.5e+1" is not a
    // float.
    if (whole.find(':') != std::string_view::npos) {
        return IsSexagesimal(whole, '0') && AllIn(afterDot, kDecimalOrUnderscore);
    }
    if (!whole.empty() && !(StartsWithDigit(whole) && AllIn(whole, kDecimalOrUnderscore))) {
        return false;
    }
    // Without an exponent the search gives npos; clamping it to the size leaves the exponent
    // empty.
    const std::size_t e = std::min(afterDot.find_first_of("eE"), afterDot.size());
    const std::string_view exponent = afterDot.substr(e);
    if (!AllIn(afterDot.substr(0, e), kDecimalOrUnderscore)) return false;
    // The sign is mandatory: "1.5e+3" is a float, "1.5e3" is text. Requiring more than two
    // characters also ensures a digit after the sign.
    return exponent.empty() || (exponent.size() > 2 && (exponent[1] == '-' || exponent[1] == '+') &&
                                AllIn(exponent.substr(2), kDecimal));
}

bool IsFloat(std::string_view text) {
    // NaN is compared before the sign is split off, so "-.nan" is text although "-.inf" is a
    // float.
    if (IsOneOf(text, kNanWords)) return true;
    const std::string_view body = SplitSign(text).body;
    return IsOneOf(body, kInfinityWords) || IsFiniteFloatBody(body);
}

// The builtins store the wrapped result even on overflow, so the accumulator must be discarded
// once this returns false.
bool MultiplyAdd(std::uint64_t& accumulator, std::uint64_t factor, std::uint64_t addend) {
    return !__builtin_mul_overflow(accumulator, factor, &accumulator) &&
           !__builtin_add_overflow(accumulator, addend, &accumulator);
}

// Expects a digit that MatchInteger has already accepted; other characters would give a
// meaningless number.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Underscores are skipped and the rest accumulates from the left: "ff" in base 16 gives 15, then
// 15 * 16 + 15 = 255. Overflow past 64 bits gives nullopt.
std::optional<std::uint64_t> Magnitude(std::string_view digits, int base) {
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (c != '_' && !MultiplyAdd(magnitude, base, DigitValue(c))) return std::nullopt;
    }
    return magnitude;
}

// "1:30:15" runs through 1, 1 * 60 + 30 = 90 and 90 * 60 + 15 = 5415.
std::optional<std::uint64_t> SexagesimalMagnitude(std::string_view digits) {
    std::uint64_t magnitude = 0;
    while (!digits.empty()) {
        const std::size_t length = std::min(digits.find(':'), digits.size());
        const auto group = Magnitude(digits.substr(0, length), 10);
        if (!group || !MultiplyAdd(magnitude, 60, *group)) return std::nullopt;
        // Drops the group with its colon. The last group has no colon, and removing more than the
        // view holds would be undefined.
        digits.remove_prefix(std::min(length + 1, digits.size()));
    }
    return magnitude;
}

std::optional<std::int64_t> IntegerValue(const IntegerForm& form) {
    const auto magnitude =
        form.base == 60 ? SexagesimalMagnitude(form.digits) : Magnitude(form.digits, form.base);
    if (!magnitude) return std::nullopt;
    constexpr auto kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!form.negative) {
        if (*magnitude > kMaxPositive) return std::nullopt;
        return static_cast<std::int64_t>(*magnitude);
    }
    // The negative side reaches one further, to a magnitude of 9223372036854775808.
    if (*magnitude > kMaxPositive + 1) return std::nullopt;
    // -(2^63) has no positive counterpart, so negate in unsigned arithmetic.
    return static_cast<std::int64_t>(0 - *magnitude);
}

std::optional<double> ParseDecimal(std::string_view digits) {
    std::string cleaned;
    std::remove_copy(digits.begin(), digits.end(), std::back_inserter(cleaned), '_');
    double value = 0;
    const auto [end, error] = ParseDouble(cleaned.data(), cleaned.data() + cleaned.size(), value);
    if (error != std::errc{} || end != cleaned.data() + cleaned.size()) return std::nullopt;
    return value;
}

// Only called on text that IsFloat accepts.
std::optional<double> FloatValue(std::string_view text) {
    if (IsOneOf(text, kNanWords)) return std::numeric_limits<double>::quiet_NaN();
    const auto [negative, body] = SplitSign(text);
    double magnitude = 0;
    if (IsOneOf(body, kInfinityWords)) {
        magnitude = std::numeric_limits<double>::infinity();
    } else {
        // Base 60 runs through the same loop: every group but the last is a whole number.
        std::string_view rest = body;
        // "1:30.5" gives 1, then 1 * 60 + 30.5 = 90.5. A number without colons leaves after one
        // round, since substr up to npos takes all of it.
        while (true) {
            const std::size_t colon = rest.find(':');
            const auto group = ParseDecimal(rest.substr(0, colon));
            if (!group) return std::nullopt;
            magnitude = magnitude * 60 + *group;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        // Many finite groups can still add up to infinity, a result kept for the infinity words.
        if (!std::isfinite(magnitude)) return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

// A type does not promise a convertible value: an integer too large for 64 bits is still Integer
// here, while PlainScalarText returns it as written.
PlainScalarType ClassifyPlainScalar(std::string_view text) {
    if (IsOneOf(text, kNullWords)) return PlainScalarType::Null;
    // Tests whether a word was found, not its value, so "no" is Boolean too.
    if (BooleanWord(text)) return PlainScalarType::Boolean;
    if (MatchInteger(text)) return PlainScalarType::Integer;
    if (IsFloat(text)) return PlainScalarType::Float;
    if (text == "<<") return PlainScalarType::MergeKey;
    return PlainScalarType::Text;
}

// "Yes" becomes "true" and "0x1F" goes through the value 31. Text of no other type, and the merge
// key "<<", come back unchanged.
std::string PlainScalarText(std::string_view text) {
    if (IsOneOf(text, kNullWords)) return "";
    if (const auto boolean = BooleanWord(text)) return *boolean ? "true" : "false";
    if (const auto form = MatchInteger(text)) {
        const auto value = IntegerValue(*form);
        return value ? IntegerText(*value) : std::string(text);
    }
    if (IsFloat(text)) {
        const auto value = FloatValue(text);
        return value ? FloatText(*value) : std::string(text);
    }
    return std::string(text);
}

}  // namespace tuvo
