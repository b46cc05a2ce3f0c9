#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tuvo {

// Terminal text attributes by their standard codes (1 bold, 31 red, 91 bright red, 96 bright cyan).
namespace style {
inline constexpr int kBold = 1;
inline constexpr int kRed = 31;
inline constexpr int kBrightRed = 91;
inline constexpr int kBrightCyan = 96;
}  // namespace style

// Colour output is on until switched off; the program switches it off first thing in main.
void SetColorEnabled(bool enabled);

// The text wrapped in the escape sequences for the given codes, or the plain text with colour off.
std::string Styled(std::string_view text, std::initializer_list<int> codes);

}  // namespace tuvo
