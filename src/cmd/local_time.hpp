#pragma once

#include <cstdint>
#include <string>

#include "platform/os/local_calendar.hpp"

namespace tuvo {

// Seconds since the Unix epoch shown in the local time zone. A time beyond what a C calendar
// holds (some two thousand million years either way) is shown as its number of seconds.
std::string LocalDate(std::int64_t epochSeconds);  // "2018-03-05"
// The same for many moments, with the zone read once per stretch of time (see the reader).
std::string LocalDate(std::int64_t epochSeconds, LocalCalendarReader& zone);
// The same, appended to `out`.
void AppendLocalDate(std::string& out, std::int64_t epochSeconds, LocalCalendarReader& zone);
std::string LocalDateTime(std::int64_t epochSeconds);  // "Mon Mar  5 09:04:05 UTC 2018"

}  // namespace tuvo
