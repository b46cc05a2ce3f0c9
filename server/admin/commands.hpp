#pragma once

#include "server/admin/command_line.hpp"

namespace tuvo::server {

// The subcommands; each returns the process exit status.
int RunServe(const Flags& flags);
int RunInvite(const Flags& flags);
int RunCreateAccount(const Flags& flags);
int RunSetTrialEnd(const Flags& flags);
int RunOutbox(const Flags& flags);

}  // namespace tuvo::server
