#pragma once

#include <optional>
#include <string>

#include "platform/cli/command.hpp"

namespace tuvo::cli {

// The built-in `help [command]` that Execute adds below the root; help pages do not list it.
inline constexpr CommandRecord kHelpCommand{"help [command]", "Help about any command", ""};

// Runs a command line (all words but the program name) against the tree under `root`:
//  - finds the command word by word, skipping flags; a first word that names no command of the
//    root is an error, while left-over words below the root are the command's arguments;
//  - parses the flags (the command's own, the help switch, and the persistent flags above it);
//  - shows the help page (help switch given, or the command is not runnable) on out(), or runs
//    the root's before-run routines and then the command.
// A built-in `help [command]` child of the root shows the help page of any command.
// Errors are reported on err(); the result is then the error message, for the caller to act on.
std::optional<std::string> Execute(Command& root, const Args& args);

}  // namespace tuvo::cli
