/*
 * Decides whether standard or daylight time holds at a moment by turning a year's two clock
 * changes into UTC moments and comparing the moment with them. Zone names come separately, from a
 * sorted constant table or, as digits, from the offset itself. No state is kept between calls.
 */
#include "platform/os/zone_rules.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/os/calendar.hpp"

namespace tuvo {
namespace {

struct WindowsZone {
    std::string_view keyName;
    std::string_view standard;
    std::string_view daylight;
};

constexpr WindowsZone kWindowsZones[] = {
#include "platform/os/windows_zone_abbreviations.inc"
};
static_assert(std::is_sorted(std::begin(kWindowsZones), std::end(kWindowsZones),
                             [](const WindowsZone& a, const WindowsZone& b) {
                                 return a.keyName < b.keyName;
                             }),
              "the zone table is searched by halves");

// The day of the month on which a change falls in the year.
int DayOfChange(const ZoneChange& change, std::int64_t year) {
    if (change.week == 0) return change.day;
    const int firstWeekday = WeekdayOfDays(DaysFromCivil(year, change.month, 1));
    // The first such weekday, then whole weeks: for the last Sunday of October 2025, a month that
    // starts on a Wednesday, 1 + 4 + 28 = 33, which the loop brings back to 26.
    int day = 1 + (change.weekday - firstWeekday + 7) % 7 + (change.week - 1) * 7;
    while (day > DaysInMonth(year, change.month)) day -= 7;  // "the fifth" is the last
    return day;
}

// The moment of a change in the year, read in local time at the offset in force before it.
std::int64_t MomentOfChange(const ZoneChange& change, std::int64_t year, int offsetBefore) {
    const std::int64_t days = DaysFromCivil(year, change.month, DayOfChange(change, year));
    return days * kSecondsPerDay + change.secondsIntoDay - offsetBefore;
}

}  // namespace

ZoneReading ReadZoneRules(const YearZoneRules& rules, std::int64_t epochSeconds) {
    const ZoneReading standard{rules.standardOffset, false};
    if (rules.daylightStart.month == 0 || rules.standardStart.month == 0) return standard;
    // The changes belong to a local year, and near the new year the UTC year can differ: at +10
    // hours, 20:00 UTC on 31 December is already 1 January.
    const std::int64_t year = CalendarFromEpoch(epochSeconds + rules.standardOffset).year;
    const std::int64_t start = MomentOfChange(rules.daylightStart, year, rules.standardOffset);
    const std::int64_t end = MomentOfChange(rules.standardStart, year, rules.daylightOffset);
    // A start after the end means daylight time runs over the new year, so it holds after the
    // start or before the end. The start moment itself counts as daylight, the end moment as
    // standard.
    const bool daylight = start < end ? epochSeconds >= start && epochSeconds < end
                                      : epochSeconds >= start || epochSeconds < end;
    return daylight ? ZoneReading{rules.daylightOffset, true} : standard;
}

std::optional<ZoneAbbreviations> WindowsZoneAbbreviations(std::string_view keyName) {
    const auto zone = std::lower_bound(
        std::begin(kWindowsZones), std::end(kWindowsZones), keyName,
        [](const WindowsZone& entry, std::string_view name) { return entry.keyName < name; });
    // lower_bound gives the first key not less than keyName, which may be another zone's, so
    // equality is tested too.
    if (zone == std::end(kWindowsZones) || zone->keyName != keyName) return std::nullopt;
    return ZoneAbbreviations{zone->standard, zone->daylight};
}

std::string NumericZoneName(int offsetSeconds) {
    // An offset of -34200 seconds is 570 minutes, hence "-09" and then "30"; 10800 gives "+03"
    // alone.
    const int minutes = std::abs(offsetSeconds) / 60;
    const auto twoDigits = [](int value) {
        return std::string(1, static_cast<char>('0' + value / 10)) +
               static_cast<char>('0' + value % 10);
    };
    std::string name = (offsetSeconds < 0 ? "-" : "+") + twoDigits(minutes / 60);
    if (minutes % 60 != 0) name += twoDigits(minutes % 60);
    return name;
}

}  // namespace tuvo
