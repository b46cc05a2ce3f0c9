/*
 * Pins ParseDouble to the contract of std::from_chars: the number read, the place where reading
 * stops, the error code, and an output left alone on failure. Each test seeds the output with a
 * value that its inputs do not produce, so a missing or an unwanted store shows.
 */
#include "platform/core/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tuvo {
namespace {

TEST(ParseDouble, ReadsWhatFromCharsReadsAndStopsWhereItStops) {
    struct Case {
        std::string text;
        double value;
        std::size_t used;  // characters read
    };
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the one with the even
    // significand. In "1.5e+x" no digit follows the sign, so reading stops after "1.5", 3
    // characters in.
    const Case cases[] = {
        {"0", 0.0, 1},
        {"-2.5", -2.5, 4},
        {"6.02e23", 6.02e23, 7},
        {"1E-3", 1e-3, 4},
        {".5", 0.5, 2},
        {"5.", 5.0, 2},
        {"0.1", 0.1, 3},                               // correctly rounded
        {"9007199254740993", 9007199254740992.0, 16},  // the tie rounds to even
        {"1.5e", 1.5, 3},                              // an exponent without digits is not read
        {"1.5e+x", 1.5, 3},
        {"2e+10,", 2e10, 5},
        {"12abc", 12.0, 2},
        {"4.9e-324", std::numeric_limits<double>::denorm_min(), 8},  // subnormal, not a range error
        {"INF", std::numeric_limits<double>::infinity(), 3},
        {"-Infinity", -std::numeric_limits<double>::infinity(), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1;
        const auto [end, error] = ParseDouble(c.text.data(), c.text.data() + c.text.size(), value);
        EXPECT_EQ(std::errc{}, error);
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.used, static_cast<std::size_t>(end - c.text.data()));
    }
}

// Kept apart from the table because NaN compares unequal even to itself.
TEST(ParseDouble, ReadsNan) {
    const std::string text = "nan";
    double value = 0;
    const auto [end, error] = ParseDouble(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(std::errc{}, error);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(text.data() + 3, end);
}

// A leading plus sign or space is refused too, unlike with strtod. The end stays at the start of
// the text, so nothing counts as read.
TEST(ParseDouble, RefusesWhatFromCharsRefuses) {
    for (const std::string text : {"", "-", "+1", " 1", ".", "-.e5", "e5", "x"}) {
        SCOPED_TRACE(text);
        double value = 7;
        const auto [end, error] = ParseDouble(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(std::errc::invalid_argument, error);
        EXPECT_EQ(text.data(), end);
        EXPECT_EQ(7, value);
    }
}

// The end lies past the whole number here, which sets it apart from text that is no number. Too
// small counts as well: 1e-400 is below the least subnormal, about 4.9e-324, and is reported
// rather than rounded to zero.
TEST(ParseDouble, LeavesTheValueAloneOutOfRange) {
    for (const std::string text : {"1e400", "-1e400", "1e-400"}) {
        SCOPED_TRACE(text);
        double value = 7;
        const auto [end, error] = ParseDouble(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(std::errc::result_out_of_range, error);
        EXPECT_EQ(text.data() + text.size(), end);
        EXPECT_EQ(7, value);
    }
}

}  // namespace
}  // namespace tuvo
