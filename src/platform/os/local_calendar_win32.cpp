#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/local_calendar.hpp"
#include "platform/os/zone_rules.hpp"

namespace tuvo {
namespace {

// The C runtime's calendar runs from 1970 to the end of 3000. The Gregorian calendar repeats
// every 400 years, weekdays and leap days included, so a moment outside that range is read at
// the same point of a cycle within it.
constexpr std::int64_t kRuntimeFirst = 0;
constexpr std::int64_t kRuntimeLast = 32535215999;  // 3000-12-31 23:59:59
constexpr std::int64_t kSecondsPer400Years = 146097 * kSecondsPerDay;
constexpr std::int64_t kCycleStart = 946684800;  // 2000-01-01

// The zone names in a TZ value as the C runtime reads it: a name, an offset from UTC and, for a
// zone with daylight saving time, a second name ("EST5EDT", "JST-9", "UTC").
std::string NameInRule(std::string_view rule, bool daylight) {
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    std::size_t end = 0;
    while (end < rule.size() && isLetter(rule[end])) ++end;
    const std::string_view standard = rule.substr(0, end);
    std::size_t start = end;
    while (start < rule.size() && !isLetter(rule[start])) ++start;
    end = start;
    while (end < rule.size() && isLetter(rule[end])) ++end;
    const std::string_view summer = rule.substr(start, end - start);
    return std::string(daylight && !summer.empty() ? summer : standard);
}

// Where TZ is set, the C runtime reads it, and its reading decides, as every program of the
// runtime shows it.
std::optional<LocalOffset> OffsetFromRuntime(std::int64_t epochSeconds, std::string_view rule) {
    std::int64_t moment = epochSeconds;
    if (moment < kRuntimeFirst || moment > kRuntimeLast) {
        const std::int64_t intoCycle = (moment - kCycleStart) % kSecondsPer400Years;
        moment = kCycleStart + (intoCycle < 0 ? intoCycle + kSecondsPer400Years : intoCycle);
    }
    const std::time_t time = moment;
    std::tm local{};
    if (localtime_s(&local, &time) != 0) return std::nullopt;
    const std::int64_t wall =
        DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * kSecondsPerDay +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return LocalOffset{wall - moment, NameInRule(rule, local.tm_isdst > 0)};
}

ZoneChange ChangeOf(const SYSTEMTIME& day) {
    // A change given as 23:59:59.999 takes effect at midnight.
    const int seconds =
        day.wHour * 3600 + day.wMinute * 60 + day.wSecond + (day.wMilliseconds > 0 ? 1 : 0);
    // wYear 0: the wDay-th (5: last) wDayOfWeek of the month; else a fixed date.
    return day.wYear == 0 ? ZoneChange{day.wMonth, day.wDay, day.wDayOfWeek, 0, seconds}
                          : ZoneChange{day.wMonth, 0, 0, day.wDay, seconds};
}

// Windows' own zone, with the rules it keeps for the moment's year (for years it keeps no rules
// of, those of the nearest year it has). Its name is the zone's abbreviation, found by the key
// name of the zone, which is the same in every language of Windows.
std::optional<LocalOffset> OffsetFromSystem(std::int64_t epochSeconds) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return std::nullopt;
    // SYSTEMTIME holds the years 1601 to 30827.
    const auto year = static_cast<USHORT>(
        std::clamp<std::int64_t>(CalendarFromEpoch(epochSeconds).year, 1601, 30827));
    TIME_ZONE_INFORMATION rules{};
    if (!GetTimeZoneInformationForYear(year, &zone, &rules)) return std::nullopt;
    // Biases are minutes west of UTC.
    const YearZoneRules yearRules{-(rules.Bias + rules.StandardBias) * 60,
                                  -(rules.Bias + rules.DaylightBias) * 60,
                                  ChangeOf(rules.DaylightDate), ChangeOf(rules.StandardDate)};
    const ZoneReading reading = ReadZoneRules(yearRules, epochSeconds);
    const std::optional<ZoneAbbreviations> names =
        WindowsZoneAbbreviations(Utf8FromWide(zone.TimeZoneKeyName));
    std::string name = !names             ? NumericZoneName(reading.offset)
                       : reading.daylight ? std::string(names->daylight)
                                          : std::string(names->standard);
    return LocalOffset{reading.offset, std::move(name)};
}

}  // namespace

std::optional<LocalOffset> LocalOffsetAt(std::int64_t epochSeconds) {
    if (const char* rule = std::getenv("TZ"); rule != nullptr && *rule != '\0') {
        return OffsetFromRuntime(epochSeconds, rule);
    }
    return OffsetFromSystem(epochSeconds);
}

}  // namespace tuvo
