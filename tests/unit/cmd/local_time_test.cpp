#include "cmd/local_time.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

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

// A time the calendar cannot hold shows as its seconds.
TEST(LocalTimeTest, TimesBeyondTheCalendarShowAsSeconds) {
    ScopedTimeZone zone("UTC");
    EXPECT_EQ(LocalDateTime(0), "Thu Jan  1 00:00:00 UTC 1970");
    EXPECT_EQ(LocalDate(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(LocalDateTime(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace tuvo
