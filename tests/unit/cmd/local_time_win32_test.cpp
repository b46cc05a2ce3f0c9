#include <gtest/gtest.h>

#include "cmd/local_time.hpp"
#include "cmd/scoped_time_zone.hpp"

namespace tuvo {
namespace {

// The C runtime's calendar on Windows starts in 1970 and reaches the end of 3000 (Wine's goes on
// beyond).
TEST(LocalTimeTest, TheCalendarStartsIn1970) {
    testing::ScopedTimeZone zone("UTC");
    EXPECT_EQ(LocalDate(-86400), "-86400");
    EXPECT_EQ(LocalDateTime(0), "Thu Jan  1 00:00:00 UTC 1970");
    EXPECT_EQ(LocalDateTime(32535216000 - 1), "Wed Dec 31 23:59:59 UTC 3000");
}

}  // namespace
}  // namespace tuvo
