#pragma once

#include <string>

#include "api/projects.hpp"
#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectsListCmd;

// The project table between two empty lines.
std::string ProjectListTable(const ProjectList& projects);
void printProjectList(const ProjectList& keys);

}  // namespace tuvo
