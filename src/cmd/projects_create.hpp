#pragma once

#include <string>

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectsCreateCmd;

// The details of a newly created project: its name, the address of its page and where to go next.
std::string ProjectDetailsReport(const std::string& name);

}  // namespace tuvo
