/*
 * Turns epoch seconds into local calendar fields and a zone name through localtime_r.
 */
#include <limits>

#include "platform/os/time_zone.hpp"

namespace tuvo {

std::optional<LocalTime> ToLocalTime(std::int64_t epochSeconds) {
    if (epochSeconds < std::numeric_limits<std::time_t>::min() ||
        epochSeconds > std::numeric_limits<std::time_t>::max()) {
        return std::nullopt;
    }
    const std::time_t time = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return std::nullopt;
    // The zone string is its own copy; calendar.tm_zone still points at the C library's storage.
    return LocalTime{local, local.tm_zone != nullptr ? local.tm_zone : ""};
}

}  // namespace tuvo
