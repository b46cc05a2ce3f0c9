#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/calendar.hpp"

namespace tuvo {

// The local time zone at one moment: its offset east of UTC and its name, such as "UTC", "CET"
// or "+03".
struct LocalOffset {
    std::int64_t seconds = 0;
    std::string zone;
};

// The local zone's offset at a moment within 2^60 seconds of the epoch, from the system (TZ where
// it is set); nullopt where the system cannot tell.
std::optional<LocalOffset> LocalOffsetAt(std::int64_t epochSeconds);

struct LocalTime {
    CalendarTime calendar;
    std::string zone;
};

// Seconds since the Unix epoch as a date and time of day in the local time zone; nullopt for a
// moment whose year lies beyond what a C calendar holds (about two thousand million years from
// now either way) or whose offset the system cannot tell.
std::optional<LocalTime> LocalCalendar(std::int64_t epochSeconds);

}  // namespace tuvo
