#pragma once

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectsSettingsCmd;

// Attaches `settings` to the projects group, with describe, get and set in that order.
void AddProjectsSettingsCommands(cli::Command& projects);

}  // namespace tuvo
