#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/local_calendar.hpp"
#include "platform/os/zone_rules.hpp"
#include "support/scratch.hpp"

namespace tuvo {
namespace {

// Without TZ, as on nearly every Windows machine, the zone is Windows' own: named by its
// abbreviation (not the long, translated name Windows shows), with its rules for every year,
// before 1970 and after 3000 too, where the C runtime's calendar gives up.
TEST(LocalCalendarOnWindows, WithoutTzTheSystemZoneIsNamedByItsAbbreviationInEveryYear) {
    testing::ScopedEnvironment noRule("TZ", std::nullopt);
    _tzset();
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    ASSERT_NE(GetDynamicTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
    const std::string keyName = Utf8FromWide(zone.TimeZoneKeyName);
    const std::optional<ZoneAbbreviations> names = WindowsZoneAbbreviations(keyName);
    ASSERT_TRUE(names) << keyName;

    for (const std::int64_t moment :
         {std::int64_t{1520292600}, std::int64_t{1531000000}, std::int64_t{-86400},
          std::int64_t{-30700000000}, std::int64_t{253402300799}}) {
        SCOPED_TRACE(moment);
        const std::optional<LocalTime> local = LocalCalendar(moment);
        ASSERT_TRUE(local);
        EXPECT_TRUE(local->zone == names->standard || local->zone == names->daylight)
            << local->zone << " for " << keyName;
    }
    _tzset();
}

}  // namespace
}  // namespace tuvo
