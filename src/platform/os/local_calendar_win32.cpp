#include <cctype>
#include <cstdlib>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/local_calendar.hpp"

namespace tuvo {
namespace {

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

// The C runtime takes the zone from TZ when it is set, else from the system's settings. The names
// are taken here rather than from the runtime's _tzname, which Wine cuts to two letters.
std::string ZoneName(bool daylight) {
    if (const char* rule = std::getenv("TZ"); rule != nullptr && *rule != '\0') {
        return NameInRule(rule, daylight);
    }
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return "";
    return Utf8FromWide(daylight ? zone.DaylightName : zone.StandardName);
}

}  // namespace

std::optional<std::tm> LocalCalendar(std::int64_t epochSeconds) {
    const std::time_t time = epochSeconds;
    std::tm local{};
    // The runtime's calendar starts in 1970 and ends with 3000; outside it this fails.
    if (localtime_s(&local, &time) != 0) return std::nullopt;
    return local;
}

std::string LocalZoneName(const std::tm& local) {
    return ZoneName(local.tm_isdst > 0);
}

}  // namespace tuvo
