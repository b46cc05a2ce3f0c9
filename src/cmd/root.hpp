#pragma once

#include <string>
#include <vector>

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord RootCmd;

// The value of the --config flag.
extern std::string CfgFile;

// Loads the configuration before a runnable command's handler; prints "Missing config" and ends
// the process with status 0 when no usable file is found.
void initConfig();

// The whole command tree, children attached in their registration order.
cli::Command& CommandTree();

// Parses the arguments (all but the program name) and runs the command they name. Parser errors
// end the process with status -1. Started from the desktop (Windows), it only says that this is a
// console program and ends with status 1 after five seconds.
void Execute(const std::vector<std::string>& args);

}  // namespace tuvo
