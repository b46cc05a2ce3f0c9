/*
 * Builds the settings group below projects: the group is added first, and describe, get and set
 * are then attached to the command that Add returns.
 */
#include "cmd/projects_settings.hpp"

#include "cmd/projects_settings_describe.hpp"
#include "cmd/projects_settings_get.hpp"
#include "cmd/projects_settings_set.hpp"

namespace tuvo {

const cli::CommandRecord projectsSettingsCmd{"settings", "Settings commands", "Settings commands"};

void AddProjectsSettingsCommands(cli::Command& projects) {
    cli::Command& settings = projects.Add(projectsSettingsCmd);
    settings.Add(projectsSettingsDescribeCmd);
    settings.Add(projectsSettingsGetCmd);
    settings.Add(projectsSettingsSetCmd);
}

}  // namespace tuvo
