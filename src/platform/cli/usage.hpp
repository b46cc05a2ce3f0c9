#pragma once

#include <string>

#include "platform/cli/command.hpp"

// The texts of help pages, as pure functions of the command tree.

namespace tuvo::cli {

// The usage block: "Usage:", "Available Commands:", "Flags:", "Global Flags:", "Additional help
// topics:" and the closing "Use ..." line, each only when it has content, separated by empty
// lines and ending with a line end.
std::string UsageBlock(const Command& command);

// The body of a help page: the long description (else the short one), trimmed, and two line
// ends; then the usage block when the command is runnable or has sub-commands.
std::string DescriptionAndUsage(const Command& command);

// The whole help page: drawn by the command's help layout (its own or its nearest ancestor's),
// else just the body.
std::string HelpPage(const Command& command);

}  // namespace tuvo::cli
