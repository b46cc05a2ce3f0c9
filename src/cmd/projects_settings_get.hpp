#pragma once

#include <string_view>

#include "platform/cli/command.hpp"

namespace tuvo {

extern const cli::CommandRecord projectsSettingsGetCmd;

// The error shown when a settings command is given no project.
inline constexpr std::string_view kMissingProjectMessage =
    "Oops: You must specify a project. Use --help to see usage info";

}  // namespace tuvo
