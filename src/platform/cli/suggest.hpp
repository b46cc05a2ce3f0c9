#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cli/command.hpp"

namespace tuvo::cli {

// The names of the listed sub-commands that resemble a mistyped word: within an edit distance of 2
// ignoring case, or beginning with the word ignoring case; in the order they were added.
std::vector<std::string> Suggestions(const Command& parent, std::string_view word);

}  // namespace tuvo::cli
