#include "platform/settings/config_members.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace tuvo {
namespace {

// "-6.02e+23" written out as "-602000000000000000000000", "1.5e+00" as "1.5", "1e-07" as
// "0.0000001".
std::string WithoutExponent(std::string_view scientific) {
    const bool negative = scientific.starts_with('-');
    if (negative) scientific.remove_prefix(1);
    const std::size_t e = scientific.find('e');
    std::string digits(scientific.substr(0, e));
    std::erase(digits, '.');
    std::string_view exponentText = scientific.substr(e + 1);
    if (exponentText.starts_with('+')) exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    const int point = exponent + 1;  // the decimal point goes after this many digits
    std::string text = negative ? "-" : "";
    if (point <= 0) {
        text.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        text.append(digits).append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        text.append(digits, 0, point).append(".").append(digits, point);
    }
    return text;
}

}  // namespace

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

void SetMember(ConfigMembers& members, std::string_view name, std::string value) {
    members.insert_or_assign(FoldName(name), std::move(value));
}

std::string IntegerText(std::int64_t value) {
    return std::to_string(value);
}

std::string FloatText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The scientific form has the shortest digits that read back as the same double ("6.02e+23");
    // the fixed form would have every digit of the exact binary value (601999999999999995805696).
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific);
    return WithoutExponent(std::string_view(buffer.data(), written.ptr - buffer.data()));
}

}  // namespace tuvo
