#pragma once

#include <string>

#include "server/admin/command_line.hpp"

namespace tuvo::server {

inline constexpr const char* kPasswordEnvironment = "TUVO_SERVER_PASSWORD";

// The password for a new account: --password, else the environment variable, else one line of
// standard input (asked for without echo when that is a terminal). The flag is visible to every
// user of the machine in the process list; the other two are not.
std::string AccountPassword(const Flags& flags);

}  // namespace tuvo::server
