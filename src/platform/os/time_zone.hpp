#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tuvo {

// A moment as the calendar of the local time zone shows it.
struct LocalTime {
    std::tm calendar;
    std::string zone;  // the zone's name as the system gives it, such as "UTC" or "CET"
};

// The local time of a moment given in seconds since the Unix epoch (the zone as the TZ variable
// or else the system sets it); nullopt when the system's calendar cannot show that moment.
std::optional<LocalTime> ToLocalTime(std::int64_t epochSeconds);

}  // namespace tuvo
