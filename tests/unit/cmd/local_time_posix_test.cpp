#include <gtest/gtest.h>

#include "cmd/local_time.hpp"
#include "cmd/scoped_time_zone.hpp"

namespace tuvo {
namespace {

// The C library's calendar runs far beyond the years the service can give, either way.
TEST(LocalTimeTest, TheCalendarReachesBefore1970AndBeyond9999) {
    testing::ScopedTimeZone zone("UTC");
    EXPECT_EQ(LocalDate(-86400), "1969-12-31");
    EXPECT_EQ(LocalDate(253402300800), "10000-01-01");
}

}  // namespace
}  // namespace tuvo
