#include "platform/os/local_calendar.hpp"

#include <limits>

namespace tuvo {
namespace {

// Moments farther away than this (some 36 thousand million years) lie beyond every year a C
// calendar holds; they are not asked of the system, whose arithmetic would overflow on them.
constexpr std::int64_t kFarthestMoment = std::int64_t{1} << 60;
// The years a C calendar (struct tm) holds, counted from 1900 in an int.
constexpr std::int64_t kFirstYear = std::int64_t{std::numeric_limits<int>::min()} + 1900;
constexpr std::int64_t kLastYear = std::int64_t{std::numeric_limits<int>::max()} + 1900;

}  // namespace

std::optional<LocalTime> LocalCalendar(std::int64_t epochSeconds) {
    if (epochSeconds < -kFarthestMoment || epochSeconds > kFarthestMoment) return std::nullopt;
    std::optional<LocalOffset> offset = LocalOffsetAt(epochSeconds);
    if (!offset) return std::nullopt;
    std::int64_t local = 0;
    if (__builtin_add_overflow(epochSeconds, offset->seconds, &local)) return std::nullopt;
    const CalendarTime calendar = CalendarFromEpoch(local);
    if (calendar.year < kFirstYear || calendar.year > kLastYear) return std::nullopt;
    return LocalTime{calendar, std::move(offset->zone)};
}

}  // namespace tuvo
