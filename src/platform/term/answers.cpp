#include "platform/term/answers.hpp"

#include "platform/text/case.hpp"

namespace tuvo {

std::string_view TrimRedirectedLine(std::string_view line) {
    // Only blanks (U+0020) count here: a tab is part of the answer, as it would be if typed.
    const std::size_t last = line.find_last_not_of(" \r\n");
    if (last == std::string_view::npos) return {};
    line = line.substr(0, last + 1);
    return line.substr(line.find_first_not_of(' '));
}

bool IsYesAnswer(std::string_view answer) {
    const std::string lower = ToLower(answer);
    return lower == "y" || lower == "yes";
}

}  // namespace tuvo
