#include "cmd/local_time.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "cmd/scoped_time_zone.hpp"

namespace tuvo {
namespace {

using testing::ScopedTimeZone;

constexpr std::int64_t lateOnMarch5 = 1520292600;  // 2018-03-05 23:30:00 UTC

TEST(LocalTimeTest, DatesAndTimesAreShownInTheLocalZone) {
    struct Case {
        const char* zone;
        std::string date;
        std::string dateTime;
    };
    const Case cases[] = {
        {"UTC", "2018-03-05", "Mon Mar  5 23:30:00 UTC 2018"},
        {"JST-9", "2018-03-06", "Tue Mar  6 08:30:00 JST 2018"},
        {"EST5", "2018-03-05", "Mon Mar  5 18:30:00 EST 2018"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(LocalDate(lateOnMarch5), c.date);
        EXPECT_EQ(LocalDateTime(lateOnMarch5), c.dateTime);
    }
}

// The calendar reaches far before 1970 and beyond 9999 on every system; years have at least four
// digits. Only a time beyond what a C calendar holds shows as its seconds.
TEST(LocalTimeTest, EveryTimeOfTheCalendarIsShownAsADate) {
    struct Case {
        std::int64_t seconds;
        std::string date;
        std::string dateTime;
    };
    const Case cases[] = {
        {0, "1970-01-01", "Thu Jan  1 00:00:00 UTC 1970"},
        {-1, "1969-12-31", "Wed Dec 31 23:59:59 UTC 1969"},
        {-86400, "1969-12-31", "Wed Dec 31 00:00:00 UTC 1969"},
        {-30700000000, "0997-02-25", "Sat Feb 25 22:13:20 UTC 0997"},
        {-62135596800, "0001-01-01", "Mon Jan  1 00:00:00 UTC 0001"},
        {-62198755200, "-0001-01-01", "Fri Jan  1 00:00:00 UTC -0001"},
        {951782400, "2000-02-29", "Tue Feb 29 00:00:00 UTC 2000"},
        {32535215999, "3000-12-31", "Wed Dec 31 23:59:59 UTC 3000"},
        {32535216000, "3001-01-01", "Thu Jan  1 00:00:00 UTC 3001"},
        {253402300799, "9999-12-31", "Fri Dec 31 23:59:59 UTC 9999"},
        {253402300800, "10000-01-01", "Sat Jan  1 00:00:00 UTC 10000"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807", "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808", "-9223372036854775808"},
    };
    ScopedTimeZone zone("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(LocalDate(c.seconds), c.date);
        EXPECT_EQ(LocalDateTime(c.seconds), c.dateTime);
    }
}

// Away from UTC the offset applies before 1970 and after 3000 too.
TEST(LocalTimeTest, TheLocalOffsetAppliesAcrossTheCalendar) {
    ScopedTimeZone zone("JST-9");
    EXPECT_EQ(LocalDateTime(-86400), "Wed Dec 31 09:00:00 JST 1969");
    EXPECT_EQ(LocalDateTime(253402300799 - 9 * 3600), "Fri Dec 31 23:59:59 JST 9999");
}

// The dates of a list give each moment the date of a lone conversion: walking forward and back
// through the change to and from daylight saving time (moments a few minutes apart, so that
// stretches form and local days repeat, and run into the change), across midnight either way,
// and jumping across the year and the calendar, to moments shown as their number of seconds.
TEST(LocalTimeTest, ListDatesShowEachDateAsALoneConversionDoes) {
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    constexpr std::int64_t march11 = 1520740800;    // 2018-03-11 04:00 UTC, clocks go forward
    constexpr std::int64_t november4 = 1541307600;  // 2018-11-04 05:00 UTC, clocks go back
    std::vector<std::int64_t> moments;
    for (const std::int64_t change : {march11, november4}) {
        for (std::int64_t at = change - 30 * 3600; at <= change + 30 * 3600; at += 97) {
            moments.push_back(at);
        }
        for (std::int64_t at = change + 30 * 3600; at >= change - 30 * 3600; at -= 89) {
            moments.push_back(at);
        }
    }
    // Two winter moments a year apart do not vouch for the summer between them.
    moments.insert(moments.end(), {1516017600, 1543665600, 1530419400});  // Jan 15, Dec 1, Jul 1
    // An hour before and an hour after the local midnight that begins 1970: two days, not one.
    moments.insert(moments.end(), {14400, 21600});
    // Past the years of a C calendar, but within the reach of the zone: two moments of one day
    // each show their own number.
    constexpr std::int64_t beyondTheCalendar = std::int64_t{1} << 59;
    for (const std::int64_t far : {std::int64_t{-30700000000}, std::int64_t{253402300799},
                                   std::numeric_limits<std::int64_t>::max(), std::int64_t{0},
                                   beyondTheCalendar, -beyondTheCalendar}) {
        moments.push_back(far);
        moments.push_back(far - 1);
    }
    LocalDates dates;
    for (const std::int64_t at : moments) {
        SCOPED_TRACE(at);
        std::string shown = "|";
        dates.Append(shown, at);
        ASSERT_EQ(shown, "|" + LocalDate(at));
    }
}

}  // namespace
}  // namespace tuvo
