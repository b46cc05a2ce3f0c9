#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tuvo {

// Seconds since the Unix epoch as a date and time of day in the local time zone; nullopt for a
// time the system's calendar cannot hold.
std::optional<std::tm> LocalCalendar(std::int64_t epochSeconds);

// The name of the local time zone at a moment that LocalCalendar gave, such as "UTC" or "CET":
// its abbreviation, or on Windows the name the TZ variable or else the system gives it.
std::string LocalZoneName(const std::tm& local);

}  // namespace tuvo
