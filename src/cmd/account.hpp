#pragma once

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord accountCmd;

// Attaches the `account` group (no sub-commands, no handler) to the root command.
void AddAccountCommands(cli::Command& root);

}  // namespace tuvo
