#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cmd/local_time.hpp"
#include "cmd/scoped_time_zone.hpp"

namespace tuvo {
namespace {

// The C library's calendar runs far beyond the years the service can give, either way; years
// have at least four digits.
TEST(LocalTimeTest, TheCalendarReachesBefore1970AndBeyond9999) {
    struct Case {
        std::int64_t seconds;
        std::string date;
        std::string dateTime;
    };
    const Case cases[] = {
        {-86400, "1969-12-31", "Wed Dec 31 00:00:00 UTC 1969"},
        {-30700036800, "0997-02-25", "Sat Feb 25 12:00:00 UTC 0997"},
        {-62135596800, "0001-01-01", "Mon Jan  1 00:00:00 UTC 0001"},
        {-62198755200, "-0001-01-01", "Fri Jan  1 00:00:00 UTC -0001"},
        {253402300799, "9999-12-31", "Fri Dec 31 23:59:59 UTC 9999"},
        {253402300800, "10000-01-01", "Sat Jan  1 00:00:00 UTC 10000"},
    };
    testing::ScopedTimeZone zone("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(LocalDate(c.seconds), c.date);
        EXPECT_EQ(LocalDateTime(c.seconds), c.dateTime);
    }
}

}  // namespace
}  // namespace tuvo
