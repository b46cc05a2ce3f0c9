#pragma once

#include <cstdint>
#include <string>

#include "api/account.hpp"
#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord statusCmd;

// Attaches `status` to the root command.
void AddStatusCommand(cli::Command& root);

// The account status report: account, subscription (with the trial lines for a trial), limits
// with the share of each in use, usage, and the overages of the month when there are any.
std::string AccountStatusReport(const AccountStatusStruct& status);
void printAccountStatus(AccountStatusStruct status);

// The decimal text of v, highlighted.
std::string highlightInt(std::int64_t v);

}  // namespace tuvo
