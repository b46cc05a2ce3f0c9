#pragma once

#include <string>

namespace tuvo {

// The current user's own directory, where the configuration file is written: the home directory
// of the user's account record (on Windows the user's profile directory), else the HOME variable
// ("" when neither gives one).
std::string UserDirectory();

// The directory searched for an existing configuration file: the home directory as the
// environment gives it (HOME; on Windows HOMEDRIVE followed by HOMEPATH, else USERPROFILE) made
// absolute and normalised, or the current directory when that is empty.
std::string SearchDirectory();

}  // namespace tuvo
