/*
 * Looks up an environment variable with getenv, keeping an unset variable distinct from an empty
 * one.
 */
#include <cstdlib>

#include "platform/os/environment.hpp"

namespace tuvo {

std::optional<std::string> EnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return value;
}

}  // namespace tuvo
