#pragma once

#include <string_view>

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord deleteCmd;

// Printed instead of deleting the key that the configuration itself uses.
extern const std::string_view kCurrentKeyRefusal;

}  // namespace tuvo
