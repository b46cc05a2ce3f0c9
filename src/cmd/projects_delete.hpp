/*
 * Declares the command record through which a project is deleted.
 */
#pragma once

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectDeleteCmd;

}  // namespace tuvo
