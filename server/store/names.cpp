/*
 * Checks names, addresses and free text byte by byte, and changes the case of ASCII letters in a
 * copy. Lengths are counted in bytes, and the locale plays no part.
 */
#include "server/store/names.hpp"

#include <algorithm>

namespace tuvo::server {

namespace {

bool IsLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsControl(char c) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative and
    // count as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

template <typename Allowed>
bool IsNameOf(std::string_view name, std::size_t min, std::size_t max, Allowed allowed) {
    // Both bounds are inclusive. all_of is true for an empty text, so it is the minimum that
    // refuses an empty name.
    return name.size() >= min && name.size() <= max &&
           std::all_of(name.begin(), name.end(), allowed);
}

}  // namespace

bool IsValidCompanyName(std::string_view name) {
    return IsNameOf(name, 3, 20, [](char c) { return IsLowerAlnum(c) || c == '_' || c == '-'; });
}

bool IsValidProjectName(std::string_view name) {
    return IsNameOf(name, 1, 40, [](char c) { return IsLowerAlnum(c) || c == '-'; });
}

bool IsValidEmail(std::string_view email) {
    const auto at = email.find('@');
    // "a@b" passes, while "@b", "a@" and "a@b@c" fail.
    return email.size() <= 254 && at != std::string_view::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string_view::npos &&
           std::none_of(email.begin(), email.end(),
                        [](char c) { return c == ' ' || IsControl(c); });
}

bool IsPlainText(std::string_view text) {
    // Empty text and UTF-8 pass; tabs and line breaks do not.
    return std::none_of(text.begin(), text.end(), IsControl);
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Other bytes stay as they are, so UTF-8 text remains intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace tuvo::server
