#pragma once

#include <cstdint>

namespace tuvo {

// A date and time of day on the Gregorian calendar, extended to every year before and after its
// introduction, as ISO 8601 counts them (the year before 1 is 0).
struct CalendarTime {
    std::int64_t year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// The calendar time `epochSeconds` after 1970-01-01 00:00:00 (before it, when negative).
CalendarTime CalendarFromEpoch(std::int64_t epochSeconds);

// The days from 1970-01-01 to the date; negative before it.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);

// 0 = Sunday, for a count of days from 1970-01-01 (a Thursday).
int WeekdayOfDays(std::int64_t days);

int DaysInMonth(std::int64_t year, int month);

}  // namespace tuvo
