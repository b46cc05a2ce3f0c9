#include "cmd/local_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace tuvo {
namespace {

// Switches the process's time zone for one test and back.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* current = std::getenv("TZ")) previous_ = current;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> previous_;
};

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

// Years have at least four digits; a time the calendar cannot hold shows as its seconds.
TEST(LocalTimeTest, YearsHaveFourDigitsAndTimesBeyondTheCalendarShowAsSeconds) {
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t seconds;
        std::string date;
        std::string dateTime;
    };
    const Case cases[] = {
        {0, "1970-01-01", "Thu Jan  1 00:00:00 UTC 1970"},
        {-86400, "1969-12-31", "Wed Dec 31 00:00:00 UTC 1969"},
        {-30700036800, "0997-02-25", "Sat Feb 25 12:00:00 UTC 0997"},
        {-62135596800, "0001-01-01", "Mon Jan  1 00:00:00 UTC 0001"},
        {-62198755200, "-0001-01-01", "Fri Jan  1 00:00:00 UTC -0001"},
        {253402300799, "9999-12-31", "Fri Dec 31 23:59:59 UTC 9999"},
        {253402300800, "10000-01-01", "Sat Jan  1 00:00:00 UTC 10000"},
        {int64Max, "9223372036854775807", "9223372036854775807"},
        {int64Min, "-9223372036854775808", "-9223372036854775808"},
    };
    ScopedTimeZone zone("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(LocalDate(c.seconds), c.date);
        EXPECT_EQ(LocalDateTime(c.seconds), c.dateTime);
    }
}

}  // namespace
}  // namespace tuvo
