#pragma once

#include <string>
#include <vector>

#include "platform/cli/command.hpp"

// The texts of help pages, as pure functions of the command tree.

namespace tuvo::cli {

// The command's children in ascending order of name, as the help pages list them.
std::vector<const Command*> ChildrenByName(const Command& command);

// The lines under "Usage:", without their indent: the use line of a runnable command, then the
// command path and " [command]" when it lists sub-commands.
std::vector<std::string> UsageLines(const Command& command);

// The command's description: the long one, else the short one, with blanks trimmed at both ends.
std::string Description(const Command& command);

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
