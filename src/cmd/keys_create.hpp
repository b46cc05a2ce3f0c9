#pragma once

#include <string>

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord createCmd;

// The new-key report: the only place where a secret key is ever shown.
std::string NewKeyReport(const std::string& key, const std::string& secret);
void PrintNewKey(const std::string& key, const std::string& secret);

}  // namespace tuvo
