/*
 * Reads the offset and zone name from the tm that localtime_r fills.
 */
#include <ctime>
#include <limits>

#include "platform/os/local_calendar.hpp"

namespace tuvo {

std::optional<LocalOffset> LocalOffsetAt(std::int64_t epochSeconds) {
    std::tm local{};
    const bool representable = epochSeconds >= std::numeric_limits<std::time_t>::min() &&
                               epochSeconds <= std::numeric_limits<std::time_t>::max();
    const std::time_t time = static_cast<std::time_t>(epochSeconds);
    // The range test comes first, so a moment that a narrower time_t would cut short never reaches
    // localtime_r.
    if (!representable || localtime_r(&time, &local) == nullptr) return std::nullopt;
    return LocalOffset{local.tm_gmtoff, local.tm_zone != nullptr ? local.tm_zone : ""};
}

}  // namespace tuvo
