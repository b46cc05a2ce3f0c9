#pragma once

#include <string_view>

#include "platform/cli/manual.hpp"

namespace tuvo {

// What tuvo's manual page says beyond its command tree: the first run, the configuration file,
// the environment and the exit statuses.
cli::ManualPage ManualText(std::string_view releaseDate);

}  // namespace tuvo
