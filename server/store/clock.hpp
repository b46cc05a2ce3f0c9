/*
 * Gives the current time as whole seconds since the Unix epoch.
 */
#pragma once

#include <cstdint>
#include <ctime>

namespace tuvo::server {

inline std::int64_t UnixNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace tuvo::server
