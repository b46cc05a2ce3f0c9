#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tuvo {

// A day on which a zone's clocks change, as Windows describes one for a year: a fixed date, or the
// n-th weekday of a month (5 meaning the last), at a time of day in the local time in force
// before the change.
struct ZoneChange {
    int month = 0;    // 1 to 12; 0 when there is no change
    int week = 0;     // 1 to 5 for the n-th weekday; 0 for a fixed date
    int weekday = 0;  // 0 = Sunday
    int day = 0;      // of a fixed date
    int secondsIntoDay = 0;
};

// A zone's rules for one year: its offsets east of UTC and when daylight saving time starts and
// ends. A zone without daylight saving time has no daylightStart.
struct YearZoneRules {
    int standardOffset = 0;  // seconds
    int daylightOffset = 0;
    ZoneChange daylightStart;
    ZoneChange standardStart;
};

struct ZoneReading {
    int offset = 0;  // seconds east of UTC
    bool daylight = false;
};

// The offset in force at a moment (within 2^60 seconds of the epoch) under the rules of its year
// (a daylight period may span the new year, as in the southern hemisphere).
ZoneReading ReadZoneRules(const YearZoneRules& rules, std::int64_t epochSeconds);

// A zone's abbreviations for standard and daylight saving time by the name under which Windows
// keeps the zone ("Pacific Standard Time" gives PST and PDT, in every language of Windows);
// nullopt for a name the table does not know.
struct ZoneAbbreviations {
    std::string_view standard;
    std::string_view daylight;
};
std::optional<ZoneAbbreviations> WindowsZoneAbbreviations(std::string_view keyName);

// An offset written as tzdata names a zone that has no letters of its own: "+03", "-0930".
std::string NumericZoneName(int offsetSeconds);

}  // namespace tuvo
