/*
 * Pins down the exact text the console output functions produce: banner, titles, errors, wrapped
 * paragraphs and relative times. Most tests compare a function that returns text, such as
 * TitleText, with a literal, then call its printing partner under a CapturedOutput and expect the
 * same bytes. The tests share one piece of state, the colour switch, which the fixture resets
 * before each of them. The time tests replace the Clock through ScopedOverride, because the
 * phrases depend on how far the clock moves between two readings.
 */
#include "presentation/output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/core/seam.hpp"
#include "platform/text/display_width.hpp"
#include "platform/text/style.hpp"
#include "support/fakes.hpp"
#include "support/golden.hpp"

namespace tuvo {
namespace {

// Colour is switched off for the whole run, as main does first thing.
class Output : public ::testing::Test {
  protected:
    // The switch lives outside the fixture and keeps its value from one test to the next.
    // StylesApplyOnlyWithColourOn ends with it on, so without this reset later tests would see
    // escape sequences in their output.
    void SetUp() override { SetColorEnabled(false); }
};

TEST_F(Output, BannerIsThreeLinesOf61Columns) {
    const std::string expected = testing::Golden("banner.txt");
    EXPECT_EQ(expected, BannerText());

    // Measures each line in terminal columns, not bytes, since the banner may hold multi-byte
    // characters. The condition sets end before the body uses it, and the line feed itself is left
    // out of the measured piece.
    for (std::size_t at = 0, end; (end = expected.find('\n', at)) != std::string::npos;
         at = end + 1) {
        EXPECT_EQ(61, DisplayWidth(expected.substr(at, end - at)));
    }
    CapturedOutput captured;
    TitleArt();
    EXPECT_EQ(expected, captured.Out());
}

TEST_F(Output, TitleCentresTheUpperCasedTextInARulerOf60Columns) {
    struct Case {
        std::string title;
        std::string ruler;
    };
    // The text gets a blank on each side, and the rest of the 60 columns is split with the odd one
    // on the right: "ACCOUNT LOGIN" takes 13 + 2 columns, and the remaining 45 become 22 and 23.
    // At 57 letters one column is left, so only the right side gets a sign. From 58 letters on
    // there is no ruler, and longer titles are not cut.
    const Case cases[] = {
        {"Setup Wizard", std::string(23, '=') + " SETUP WIZARD " + std::string(23, '=')},
        {"Account login", std::string(22, '=') + " ACCOUNT LOGIN " + std::string(23, '=')},
        {"caf\u00e9", std::string(27, '=') + " CAF\u00c9 " + std::string(27, '=')},
        // Upper-casing lengthens the text, and the ruler follows.
        {"Stra\u00dfe", std::string(25, '=') + " STRASSE " + std::string(26, '=')},
        {"\u65e5\u672c", std::string(27, '=') + " \u65e5\u672c " + std::string(27, '=')},
        {std::string(56, 'a'), "= " + std::string(56, 'A') + " ="},  // 58 columns
        {std::string(57, 'a'), " " + std::string(57, 'A') + " ="},   // 59 columns
        {std::string(58, 'a'), " " + std::string(58, 'A') + " "},    // 60 columns
        {std::string(70, 'a'), " " + std::string(70, 'A') + " "},
        {"", std::string(29, '=') + "  " + std::string(29, '=')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string expected = "\n" + c.ruler + "\n\n";
        EXPECT_EQ(expected, TitleText(c.title));
        CapturedOutput captured;
        Title(c.title);
        TitleWarn(c.title);
        // With colour off Title and TitleWarn print the same bytes, so the capture holds the block
        // twice.
        EXPECT_EQ(expected + expected, captured.Out());
    }
}

TEST_F(Output, ErrorStandsBetweenEmptyLinesAndCannotDriveTheTerminal) {
    EXPECT_EQ("\nInvalid key\n\n", ErrorText("Invalid key"));
    EXPECT_EQ("\nWe need to be sure.\nThere is no coming back\n\n",
              ErrorText("We need to be sure.\nThere is no coming back"));
    // ESC and BEL come out as visible ^[ and ^G, while the line feed in the case above stays a
    // real line break.
    EXPECT_EQ("\nbad^[[2J^[]0;owned^G name\n\n", ErrorText("bad\x1b[2J\x1b]0;owned\x07 name"));

    CapturedOutput captured;
    Error("Invalid key");
    EXPECT_EQ("\nInvalid key\n\n", captured.Out());
}

TEST_F(Output, ErrorDiePrintsTheReasonAndEndsWithStatusZero) {
    CapturedOutput captured;
    try {
        ErrorDie("x");
        // Reached only if ErrorDie comes back. It normally leaves by throwing ExitRequest, which
        // carries the status; any other exception type passes the handler and fails the test.
        FAIL() << "ErrorDie returned";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(0, exit.status);
    }
    EXPECT_EQ("\nOops there was an error: x\n\n", captured.Out());
    // The message belongs on standard output, so nothing may appear on the error stream.
    EXPECT_EQ("", captured.Err());
}

TEST_F(Output, StylesApplyOnlyWithColourOn) {
    EXPECT_EQ("myforum", Highlight("myforum"));
    SetColorEnabled(true);
    EXPECT_EQ("\x1b[96mmyforum\x1b[0m", Highlight("myforum"));
    EXPECT_EQ("\n\x1b[91mfailed\x1b[0m\n\n", ErrorText("failed"));
    // The codes enclose the ruler but not the line feeds around it, and they do not count towards
    // its width: 28 + 4 + 28 is still 60.
    EXPECT_EQ("\n\x1b[1m" + std::string(28, '=') + " AB " + std::string(28, '=') + "\x1b[0m\n\n",
              TitleText("ab"));
}

TEST_F(Output, ParagraphWrapsByMinimumRaggedness) {
    const std::string text =
        "We need a name for your organization. All projects you create will belong to this "
        "organization. The organization name must be between 3 and 20 characters and only a-z "
        "0-9 underscore and hyphen characters allowed. This name is not visible to your users, "
        "it's merely used to manage your account with us, and to identify yourself for API calls.";
    // Not a greedy fill: the second line has 60 bytes and "be" would still fit at 63, but moving
    // it down spreads the spare room more evenly over the lines.
    const std::string expected =
        "We need a name for your organization. All projects you create\n"
        "will belong to this organization. The organization name must\n"
        "be between 3 and 20 characters and only a-z 0-9 underscore and\n"
        "hyphen characters allowed. This name is not visible to your\n"
        "users, it's merely used to manage your account with us, and to\n"
        "identify yourself for API calls.\n"
        "\n";
    EXPECT_EQ(expected, ParagraphText(text));
    CapturedOutput captured;
    Paragraph(text);
    EXPECT_EQ(expected, captured.Out());
}

TEST_F(Output, ParagraphEdgeCases) {
    const std::string longWord(70, 'w');
    struct Case {
        const char* name;
        std::string text;
        std::string wrapped;
    };
    // For the long word in the middle, "short words" on its own would leave 54 bytes free and cost
    // 54 * 54 = 2916, plus 5 * 5 = 25 for the 70-byte word. Together they make one line of 82
    // bytes, 17 over, costing 289. Either way one line is overlong, so that penalty cancels out
    // and the joined line wins.
    const Case cases[] = {
        {"empty", "", "\n\n"},
        {"only blanks", "   \t \n ", "\n\n"},
        {"trimmed, line feeds become blanks", "\n  one\ntwo  \n", "one two\n\n"},
        // Every kind of white space goes at the ends; inside, only blanks separate words.
        {"Unicode white space trimmed at the ends", "\u00a0\u2028Hello world\u3000\u00a0",
         "Hello world\n\n"},
        {"Unicode white space kept inside", "\u2003one\u00a0two\tthree", "one\u00a0two\tthree\n\n"},
        {"a double blank is kept", "one  two", "one  two\n\n"},
        {"a long last word stands alone", "short words " + longWord,
         "short words\n" + longWord + "\n\n"},
        {"a long first word stands alone", longWord + " short words",
         longWord + "\nshort words\n\n"},
        // One overlong line with the words before it costs less than a short line followed by
        // an overlong one.
        {"a long word takes a short line before it", "short words " + longWord + " and more",
         "short words " + longWord + "\nand more\n\n"},
        {"exactly 65 bytes fit", std::string(32, 'a') + " " + std::string(32, 'b'),
         std::string(32, 'a') + " " + std::string(32, 'b') + "\n\n"},
        {"66 bytes do not", std::string(32, 'a') + " " + std::string(33, 'b'),
         std::string(32, 'a') + "\n" + std::string(33, 'b') + "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.wrapped, ParagraphText(c.text));
    }
}

// Large and degenerate texts: every byte of the text survives, and no line runs past 65 bytes
// unless it is a single word.
TEST_F(Output, ParagraphOfLargeTextsKeepsEveryWord) {
    std::string manyWords;
    for (int i = 0; i < 200000; ++i) manyWords += (i % 7 == 0) ? "lorem " : "ip ";
    std::string blankRuns;
    // Run lengths go from 0 to 89 blanks, so some runs are longer than a whole line and some words
    // touch.
    for (int i = 0; i < 300; ++i)
        blankRuns += "word" + std::string(static_cast<std::size_t>(i * 7 % 90), ' ');
    const std::string cases[] = {std::string(1 << 20, 'x'), manyWords, blankRuns};
    for (const std::string& text : cases) {
        const std::string wrapped = ParagraphText(text);
        ASSERT_EQ("\n\n", wrapped.substr(wrapped.size() - 2));
        std::string rejoined = wrapped.substr(0, wrapped.size() - 2);
        for (std::size_t at = 0, end; at < rejoined.size(); at = end + 1) {
            // The last line has no line feed, so npos is brought down to the size and the loop
            // ends after it.
            end = std::min(rejoined.find('\n', at), rejoined.size());
            const std::string line = rejoined.substr(at, end - at);
            if (line.find(' ') != std::string::npos) {
                ASSERT_LE(line.size(), 65u) << line;
            }
            // Each line break stands for exactly one blank, so putting the blank back must restore
            // the text. Only positions already passed are changed, which leaves the search for the
            // next break unaffected.
            if (end < rejoined.size()) rejoined[end] = ' ';
        }
        // Wrapping trims the ends, so the original is trimmed the same way before comparing.
        // Blanks are the only white space in these texts, and each has a word, so neither search
        // returns npos.
        const std::size_t first = text.find_first_not_of(' ');
        EXPECT_TRUE(rejoined == text.substr(first, text.find_last_not_of(' ') + 1 - first));
    }
}

// Returns the start time on the first reading and each later reading `step` further on.
class SteppingClock final : public Clock {
  public:
    explicit SteppingClock(std::chrono::nanoseconds step) : step_(step) {}
    std::chrono::system_clock::time_point Now() override {
        const auto now = now_;
        // The cast drops any fraction of a system clock tick, so a step shorter than one tick
        // would leave the clock standing still.
        now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step_);
        return now;
    }

  private:
    std::chrono::system_clock::time_point now_{std::chrono::seconds(1700000000)};
    std::chrono::nanoseconds step_;
};

// A count of seconds from now and the phrase it reads as.
struct PhraseCase {
    // Negative values lie in the past.
    std::int64_t seconds;
    const char* phrase;
};

template <std::size_t N>
void ExpectPhrases(const PhraseCase (&cases)[N]) {
    for (const PhraseCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(c.phrase, SecsToReadable(c.seconds));
    }
}

// Every row of the table just short of its bound and one second past it. The clock stands still,
// as a coarse clock can between two readings, and the second reading still counts as later (by
// 1 ns): without that, 86400 would read as 24 hours from now.
TEST_F(Output, SecsToReadableTakesTheFirstRowWhoseBoundIsReached) {
    // A target 61 seconds ahead is 1 ns short of 61 when compared, which still reaches the
    // one-minute row, while 60 falls just under it. Past targets move the other way, so -1 is
    // already a full second ago. Months count 30 days and years 360, and 37 such years, 1150848000
    // seconds, bound the last counted row. The extreme values must keep their direction although
    // they do not fit in nanoseconds.
    const PhraseCase cases[] = {
        {0, "now"},
        {1, "now"},
        {2, "1 second from now"},
        {3, "2 seconds from now"},
        {60, "59 seconds from now"},
        {61, "1 minute from now"},
        {120, "1 minute from now"},
        {121, "2 minutes from now"},
        {3600, "59 minutes from now"},
        {3601, "1 hour from now"},
        {7200, "1 hour from now"},
        {7201, "2 hours from now"},
        {86400, "23 hours from now"},
        {86401, "1 day from now"},
        {172800, "1 day from now"},
        {172801, "2 days from now"},
        {604800, "6 days from now"},
        {604801, "1 week from now"},
        {1209600, "1 week from now"},
        {1209601, "2 weeks from now"},
        {2592000, "4 weeks from now"},
        {2592001, "1 month from now"},
        {5184000, "1 month from now"},
        {5184001, "2 months from now"},
        {31104000, "11 months from now"},
        {31104001, "1 year from now"},
        {46656000, "1 year from now"},
        {46656001, "2 years from now"},
        {62208000, "2 years from now"},
        {62208001, "2 years from now"},
        {1150848000, "36 years from now"},
        {1150848001, "a long while from now"},
        {-1, "1 second ago"},
        {-2, "2 seconds ago"},
        {-61, "1 minute ago"},
        {-90000, "1 day ago"},
        {-1150847999, "36 years ago"},
        {-1150848000, "a long while ago"},
        {9223372036, "a long while from now"},  // the largest count of seconds that fits in ns
        {9223372037, "a long while from now"},
        {std::numeric_limits<std::int64_t>::max(), "a long while from now"},
        {std::numeric_limits<std::int64_t>::min(), "a long while ago"},
    };
    testing::FixedClock clock;
    // Declared after the clock, so the override is undone before the clock is destroyed.
    ScopedOverride<Clock> useClock(clock);
    ExpectPhrases(cases);
}

// The target is compared with a second, later reading of the clock, so a whole number of units
// from now falls just short of it.
TEST_F(Output, SecsToReadableComparesWithALaterReading) {
    const PhraseCase cases[] = {
        {0, "now"},
        {1, "now"},
        {2, "1 second from now"},
        {60, "59 seconds from now"},
        {61, "1 minute from now"},
        {3600, "59 minutes from now"},
        {86400, "23 hours from now"},
        {-1, "1 second ago"},
        {-60, "1 minute ago"},
    };
    // The step is far below a second, so it only tips whole counts under their bound: 60 becomes
    // 59.99995 and reads as 59 seconds. The clock runs on from case to case, which does no harm
    // because only the gap between readings matters.
    SteppingClock clock(std::chrono::microseconds(50));
    ScopedOverride<Clock> useClock(clock);
    ExpectPhrases(cases);
}

}  // namespace
}  // namespace tuvo
