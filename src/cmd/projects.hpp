#pragma once

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectsCmd;

// Attaches `projects` to the root command, with create, delete, list and the settings group in
// that order.
void AddProjectsCommands(cli::Command& root);

}  // namespace tuvo
