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

// LocalCalendar for many moments in one time zone, asking the system once per stretch of time
// instead of once per moment. A stretch is known to keep one offset when the system gave the same
// offset and zone name at both its ends and no more than an hour lies between two such readings:
// no zone changes its clocks and back again within an hour. Lists sorted by time (or nearly so)
// then cost one reading of the system an hour. The time zone must not change while it is in use.
class LocalCalendarReader {
  public:
    std::optional<LocalTime> At(std::int64_t epochSeconds);
    // The moment in local seconds (its count from the epoch moved by the zone's offset then), so
    // that moments can be told apart by local day; nullopt where the zone cannot be read.
    std::optional<std::int64_t> LocalSeconds(std::int64_t epochSeconds);

  private:
    // The zone's offset at the moment, from the stretch or read anew; null where none is known.
    const LocalOffset* OffsetAt(std::int64_t epochSeconds);
    // Whether the offset read at `moment` is the stretch's, extending the stretch to it if so.
    bool Extends(std::int64_t moment, const std::optional<LocalOffset>& reading);

    std::optional<LocalOffset> offset_;  // in force from first_ to last_, both included
    std::int64_t first_ = 0;
    std::int64_t last_ = -1;
};

}  // namespace tuvo
