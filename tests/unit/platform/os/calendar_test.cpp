#include "platform/os/calendar.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tuvo {
namespace {

TEST(Calendar, KnownMomentsBreakDownIntoTheirDates) {
    struct Case {
        std::int64_t seconds;
        CalendarTime time;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 4}},
        {-1, {1969, 12, 31, 23, 59, 59, 3}},
        {951868799, {2000, 2, 29, 23, 59, 59, 2}},
        {4107542400, {2100, 3, 1, 0, 0, 0, 1}},  // 2100 is no leap year
        {-62135596800, {1, 1, 1, 0, 0, 0, 1}},
        {-62167219200, {0, 1, 1, 0, 0, 0, 6}},  // the year before 1 is 0, a leap year
        {-62162294400, {0, 2, 27, 0, 0, 0, 0}},
        {253402300799, {9999, 12, 31, 23, 59, 59, 5}},
        {std::numeric_limits<std::int64_t>::max(), {292277026596, 12, 4, 15, 30, 7, 0}},
        {std::numeric_limits<std::int64_t>::min(), {-292277022657, 1, 27, 8, 29, 52, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const CalendarTime time = CalendarFromEpoch(c.seconds);
        EXPECT_EQ(time.year, c.time.year);
        EXPECT_EQ(time.month, c.time.month);
        EXPECT_EQ(time.day, c.time.day);
        EXPECT_EQ(time.hour, c.time.hour);
        EXPECT_EQ(time.minute, c.time.minute);
        EXPECT_EQ(time.second, c.time.second);
        EXPECT_EQ(time.weekday, c.time.weekday);
    }
}

// Days and dates convert both ways across the whole range a 64-bit second reaches, one day after
// the other: the weekday moves on by one and the date by one day.
TEST(Calendar, DaysAndDatesConvertBothWays) {
    std::mt19937_64 random(20261216);
    constexpr std::int64_t kFarthestDay = std::numeric_limits<std::int64_t>::max() / 86400 - 1;
    std::uniform_int_distribution<std::int64_t> day(-kFarthestDay, kFarthestDay);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t days = i < 10000 ? day(random) : day(random) % 4000000;
        const CalendarTime date = CalendarFromEpoch(days * 86400);
        const CalendarTime next = CalendarFromEpoch((days + 1) * 86400);
        ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
        ASSERT_EQ(next.weekday, (date.weekday + 1) % 7) << days;
        const bool lastOfMonth = date.day == DaysInMonth(date.year, date.month);
        ASSERT_EQ(next.day, lastOfMonth ? 1 : date.day + 1) << days;
        ASSERT_EQ(next.month, !lastOfMonth ? date.month : date.month % 12 + 1) << days;
    }
}

}  // namespace
}  // namespace tuvo
