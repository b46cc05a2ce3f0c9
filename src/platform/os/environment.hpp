#pragma once

#include <optional>
#include <string>

namespace tuvo {

// The value of an environment variable of this process as UTF-8 (possibly empty); nullopt when
// the variable is not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);

}  // namespace tuvo
