/*
 * Checks how a moment in UTC seconds is turned into a zone's offset and how zones get their names.
 * One table feeds ReadZoneRules a year's rules and a moment and compares the offset and daylight
 * flag that come back. The other two tests compare the abbreviations looked up by a Windows zone
 * name, and the text written for an offset that has no abbreviation. Only the constant rules below
 * stand outside the tests.
 */
#include "platform/os/zone_rules.hpp"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Zones as Windows gives their rules for 2024 (offsets in seconds east of UTC).
const YearZoneRules kPacific{-8 * 3600, -7 * 3600, {3, 2, 0, 0, 7200}, {11, 1, 0, 0, 7200}};
// Week 5 means the last one, not the fifth: October 2024 has four Sundays, and the change is
// expected on the 27th. The time counts in the offset in force until the change, so 10800 is 03:00
// at +2, which is 01:00 UTC.
const YearZoneRules kCentralEurope{3600, 7200, {3, 5, 0, 0, 7200}, {10, 5, 0, 0, 10800}};
// Daylight time starts in a later month than it ends, so it holds at both ends of the year, with
// standard time between April and October.
const YearZoneRules kSydney{10 * 3600, 11 * 3600, {10, 1, 0, 0, 7200}, {4, 1, 0, 0, 10800}};
// With week 0 the fourth number is the day of the month. The end, 1 September 00:00 at +1, is 31
// August 23:00 UTC, hence the 3600 taken off in the table.
const YearZoneRules kFixedDates{0, 3600, {6, 0, 0, 15, 0}, {9, 0, 0, 1, 0}};
// Empty rules name no change, so 19800 seconds (+05:30) must hold even in July, without the
// daylight flag.
const YearZoneRules kIndia{19800, 19800, {}, {}};

// Each change of 2024, a second before it and at it.
TEST(ZoneRules, TheOffsetChangesAtTheMomentsTheRulesGive) {
    struct Case {
        const char* name;
        const YearZoneRules& rules;
        std::int64_t moment;
        int offset;
        bool daylight;
    };
    const Case cases[] = {
        {"Pacific, 2nd Sunday of March 02:00", kPacific, 1710064800 - 1, -8 * 3600, false},
        {"Pacific, 2nd Sunday of March 02:00", kPacific, 1710064800, -7 * 3600, true},
        {"Pacific, 1st Sunday of November 02:00", kPacific, 1730624400 - 1, -7 * 3600, true},
        {"Pacific, 1st Sunday of November 02:00", kPacific, 1730624400, -8 * 3600, false},
        {"Central Europe, last Sunday of March", kCentralEurope, 1711846800 - 1, 3600, false},
        {"Central Europe, last Sunday of March", kCentralEurope, 1711846800, 7200, true},
        {"Central Europe, last Sunday of October", kCentralEurope, 1729990800 - 1, 7200, true},
        {"Central Europe, last Sunday of October", kCentralEurope, 1729990800, 3600, false},
        {"Sydney, summer over the new year", kSydney, 1704067200, 11 * 3600, true},
        {"Sydney, 1st Sunday of April 03:00", kSydney, 1712419200 - 1, 11 * 3600, true},
        {"Sydney, 1st Sunday of April 03:00", kSydney, 1712419200, 10 * 3600, false},
        {"Sydney, 1st Sunday of October 02:00", kSydney, 1728144000 - 1, 10 * 3600, false},
        {"Sydney, 1st Sunday of October 02:00", kSydney, 1728144000, 11 * 3600, true},
        {"fixed dates", kFixedDates, 1718409600 - 1, 0, false},
        {"fixed dates", kFixedDates, 1718409600, 3600, true},
        {"fixed dates", kFixedDates, 1725148800 - 3600, 0, false},
        {"no daylight saving time", kIndia, 1720000000, 19800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " at " << c.moment);
        const ZoneReading reading = ReadZoneRules(c.rules, c.moment);
        EXPECT_EQ(reading.offset, c.offset);
        EXPECT_EQ(reading.daylight, c.daylight);
    }
}

// The names Windows keeps its zones under, the same in every language of Windows, give tzdata's
// abbreviations of the zone's main location; one tzdata writes as an offset keeps that form.
TEST(ZoneRules, WindowsZoneNamesGiveAbbreviations) {
    struct Case {
        const char* keyName;
        const char* standard;
        const char* daylight;
    };
    const Case cases[] = {
        {"Pacific Standard Time", "PST", "PDT"},
        {"Central Europe Standard Time", "CET", "CEST"},
        {"India Standard Time", "IST", "IST"},
        {"Arabic Standard Time", "+03", "+03"},
        {"UTC", "UTC", "UTC"},
        {"GMT Standard Time", "GMT", "BST"},
        {"AUS Eastern Standard Time", "AEST", "AEDT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyName);
        const std::optional<ZoneAbbreviations> names = WindowsZoneAbbreviations(c.keyName);
        ASSERT_TRUE(names);
        EXPECT_EQ(names->standard, c.standard);
        EXPECT_EQ(names->daylight, c.daylight);
    }
    // One letter short of a known name: the whole name has to match, not just its beginning.
    EXPECT_FALSE(WindowsZoneAbbreviations("Pacific Standard Tim"));
    EXPECT_FALSE(WindowsZoneAbbreviations("Pacifique"));
    EXPECT_FALSE(WindowsZoneAbbreviations(""));
}

// Minutes are written only when they are not zero: -34200 seconds gives "-0930", but -43200 just
// "-12". Zero takes a plus sign.
TEST(ZoneRules, OffsetsWithoutANameAreWrittenAsTzdataWritesThem) {
    EXPECT_EQ(NumericZoneName(3 * 3600), "+03");
    EXPECT_EQ(NumericZoneName(0), "+00");
    EXPECT_EQ(NumericZoneName(-(9 * 3600 + 1800)), "-0930");
    EXPECT_EQ(NumericZoneName(5 * 3600 + 45 * 60), "+0545");
    EXPECT_EQ(NumericZoneName(-12 * 3600), "-12");
}

}  // namespace
}  // namespace tuvo
