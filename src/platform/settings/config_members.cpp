#include "platform/settings/config_members.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace tuvo {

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
    // The longest fixed form of a double (the smallest subnormal) has about 330 characters.
    std::array<char, 400> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    return std::string(buffer.data(), written.ptr);
}

}  // namespace tuvo
