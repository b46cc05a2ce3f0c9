#pragma once

#include <string>
#include <string_view>

namespace tuvo::server {

inline constexpr std::string_view kCompanyNameRule =
    "Company names are 3 to 20 characters of a-z, 0-9, _ and -";
inline constexpr std::string_view kProjectNameRule =
    "Project names are 1 to 40 characters of a-z, 0-9 and -";

bool IsValidCompanyName(std::string_view name);
bool IsValidProjectName(std::string_view name);
// One "@" with text on both sides, no blanks or control characters: enough to address mail
// and to keep the address out of mail headers' way.
bool IsValidEmail(std::string_view email);
// Printable text without control characters (a person's name, a key description).
bool IsPlainText(std::string_view text);

std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

}  // namespace tuvo::server
