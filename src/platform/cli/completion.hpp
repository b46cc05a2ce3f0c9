#pragma once

#include <string>

#include "platform/cli/command.hpp"

// Shell completion scripts for a command tree, drawn from the records that draw its help pages:
// the names of commands and sub-commands (and of the built-in help command, which takes a command
// path), every flag a command takes, and file names for the value of a flag that names a file.
// Words after the first one that names no command are arguments: only flags are completed there.

namespace tuvo::cli {

// For bash-completion: a file named after the program in its completions directory.
std::string BashCompletion(const Command& root);
// For zsh's completion system: an autoloaded file named "_" and the program's name.
std::string ZshCompletion(const Command& root);
// For fish: a file named after the program with the extension ".fish".
std::string FishCompletion(const Command& root);

}  // namespace tuvo::cli
