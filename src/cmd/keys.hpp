#pragma once

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord keysCmd;

// Attaches `keys` to the root command, with create, delete and list in that order.
void AddKeysCommands(cli::Command& root);

}  // namespace tuvo
