#pragma once

#include <string>

namespace tuvo {

// The current user's own directory, where the configuration file is written: the home directory
// of the user's account record, else the HOME variable ("" when neither gives one).
std::string UserDirectory();

// The directory searched for an existing configuration file: HOME made absolute and normalised,
// or the current directory when HOME is empty.
std::string SearchDirectory();

}  // namespace tuvo
