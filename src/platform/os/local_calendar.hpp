#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace tuvo {

// Seconds since the Unix epoch as a date and time of day in the local time zone; nullopt for a
// time the system's calendar cannot hold.
std::optional<std::tm> LocalCalendar(std::int64_t epochSeconds);

}  // namespace tuvo
