/*
 * Converts between epoch time and Gregorian dates by pure integer arithmetic, with no time zone
 * and no shared state. Both directions split the day count into 400-year eras and a position
 * within the era, which is not negative even for dates before year 0. CalendarFromEpoch also
 * splits off the time of day and asks WeekdayOfDays for the weekday.
 */
#include "platform/os/calendar.hpp"

namespace tuvo {
namespace {

// The Gregorian calendar repeats every 400 years, which hold 146097 days. The arithmetic counts
// years from March, so that the leap day is the last day of its year.
constexpr std::int64_t kDaysPerEra = 146097;
constexpr std::int64_t kDaysFromYear0ToEpoch = 719468;  // 0000-03-01 to 1970-01-01

// Rounds towards negative infinity, where C++ division rounds towards zero: -1 second divided by
// 86400 must give day -1, not day 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    const std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

bool IsLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    const std::int64_t marchYear = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDivide(marchYear, 400);
    const std::int64_t yearOfEra = marchYear - era * 400;
    // March to July hold 153 days, a pattern that repeats, so (153 * m + 2) / 5 gives the days
    // before month m counted from March. For 1970-01-01, m is 10 and dayOfYear is 306; with era 4
    // and yearOfEra 369 the result is 0.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra - kDaysFromYear0ToEpoch;
}

int WeekdayOfDays(std::int64_t days) {
    const std::int64_t weekday = (days + 4) % 7;
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

// The month must be 1 to 12, since it indexes the table directly.
int DaysInMonth(std::int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

CalendarTime CalendarFromEpoch(std::int64_t epochSeconds) {
    const std::int64_t days = FloorDivide(epochSeconds, kSecondsPerDay);
    // Taken from the remainder: days * kSecondsPerDay overflows for the earliest moments.
    const std::int64_t remainder = epochSeconds % kSecondsPerDay;
    const std::int64_t secondOfDay = remainder < 0 ? remainder + kSecondsPerDay : remainder;

    const std::int64_t fromYear0 = days + kDaysFromYear0ToEpoch;
    const std::int64_t era = FloorDivide(fromYear0, kDaysPerEra);
    const std::int64_t dayOfEra = fromYear0 - era * kDaysPerEra;
    // The corrections take out leap days before dividing by 365. Day 1460 is a leap day: (1460 -
    // 1) / 365 keeps it in year 3, where 1460 / 365 would give 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;

    CalendarTime time;
    time.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
    time.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    time.weekday = WeekdayOfDays(days);
    return time;
}

}  // namespace tuvo
