#pragma once

#include <string>

// The first-run dialogue: it signs in or registers, then writes the configuration file.

namespace tuvo {

// Runs the whole wizard and writes the file at path (DefaultConfig() when path is empty). Every
// way out ends the program with status 0, except a write that fails.
void Setup(std::string path);

// The first-run switch: when nothing exists at path, runs Setup there and gives true. Any other
// outcome of the look-up (a file there, access denied) gives false and runs nothing.
bool SetupWhenMissing(const std::string& path);

// Stops the wizard when the configuration write failed: the system's message for the path goes to
// standard error and the program ends with status 1.
void check(const std::string& writeError);

}  // namespace tuvo
