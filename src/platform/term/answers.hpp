#pragma once

#include <string_view>

namespace tuvo {

// The answer in a line read from redirected input: trailing carriage returns, line feeds and
// blanks and leading blanks removed.
std::string_view TrimRedirectedLine(std::string_view line);

// Whether the answer to a yes/no question means yes: lower-cased, exactly "y" or "yes".
bool IsYesAnswer(std::string_view answer);

}  // namespace tuvo
