/*
 * Defines the `account` command record and attaches it to the root.
 */
#include "cmd/account.hpp"

namespace tuvo {

const cli::CommandRecord accountCmd{"account", "Account information", "Account information"};

void AddAccountCommands(cli::Command& root) {
    root.Add(accountCmd);
}

}  // namespace tuvo
