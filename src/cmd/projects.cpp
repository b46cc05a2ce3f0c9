/*
 * Builds the projects command group: its record has no handler of its own, and the subcommands are
 * attached to the reference that Add returns for the new group.
 */
#include "cmd/projects.hpp"

#include "cmd/projects_create.hpp"
#include "cmd/projects_delete.hpp"
#include "cmd/projects_list.hpp"
#include "cmd/projects_settings.hpp"

namespace tuvo {

const cli::CommandRecord projectsCmd{"projects", "Manage Projects", "Manage Projects"};

void AddProjectsCommands(cli::Command& root) {
    cli::Command& projects = root.Add(projectsCmd);
    projects.Add(projectsCreateCmd);
    projects.Add(projectDeleteCmd);
    projects.Add(projectsListCmd);
    AddProjectsSettingsCommands(projects);
}

}  // namespace tuvo
