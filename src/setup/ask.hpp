#pragma once

#include <string>
#include <string_view>

// The wizard's questions. A prompt that ends with an error (Ctrl+C, Ctrl+D, end of input, a
// console failure) ends the program at once with status 0, printing nothing more.

namespace tuvo {

// A line prompt that asks again on an empty answer.
std::string AskLine(std::string_view prompt);
// Hidden entry at a console; asks again on an empty answer.
std::string AskSecret(std::string_view prompt);
// Shown as question + "?(y/n)".
bool AskYesNo(std::string_view question);

}  // namespace tuvo
