/*
 * Builds every screen text as a string first and only then prints it, so layout can be checked
 * without a terminal. The printing functions pass the result of their text builder to Print, which
 * writes it to out() and flushes. Titles are centred by display columns, while paragraphs are
 * wrapped by byte lengths through MinimumRaggednessBreaks. Relative times are worked out in
 * saturating nanoseconds and then matched against a table of phrases.
 */
#include "presentation/output.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <ostream>

#include "build_facts/version.hpp"
#include "platform/core/clock.hpp"
#include "platform/core/exit.hpp"
#include "platform/core/io.hpp"
#include "platform/text/case.hpp"
#include "platform/text/display_width.hpp"
#include "platform/text/printable.hpp"
#include "platform/text/style.hpp"
#include "platform/text/trim.hpp"
#include "platform/text/wrap.hpp"

namespace tuvo {
namespace {

// Gives 65, counted in bytes, since ParagraphText measures words by their size.
constexpr int kParagraphWidth = lineSize + 5;
// A line one byte too long costs 1 + 100000, while a line within the limit costs at most 65
// squared, 4225. An overrun therefore weighs more than twenty nearly empty lines.
constexpr std::int64_t kOverlongLinePenalty = 100000;

// The count must not be negative: the cast in the reservation would turn it into a huge size.
std::string Repeat(std::string_view piece, int times) {
    std::string repeated;
    repeated.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) repeated += piece;
    return repeated;
}

// An empty line, the text on its own line, an empty line.
std::string BetweenEmptyLines(std::string_view text) {
    std::string framed;
    framed.reserve(text.size() + 3);
    framed.append("\n").append(text).append("\n\n");
    return framed;
}

void Print(const std::string& text) {
    // The flush keeps the text from sitting in the buffer while a prompt waits below it.
    out() << text << std::flush;
}

// A row of the relative-time table: the phrase for differences up to `boundSeconds`, where "%d"
// stands for the difference in whole `unitSeconds` and "%s" for "from now" or "ago".
struct TimePhrase {
    // The bound is inclusive: a difference of exactly 60 seconds still takes the row that ends at
    // 60.
    std::int64_t boundSeconds;
    std::string_view pattern;
    // Rows without "%d" use 1 here, as their count is computed but not shown.
    std::int64_t unitSeconds;
};

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kWeek = 604800;
constexpr std::int64_t kMonth = 2592000;  // 30 days
constexpr std::int64_t kYear = 31104000;  // 360 days

// Rows must stay in rising order of bound, because the first one that fits wins. Singular rows up
// to the month reach twice their unit, so the plural row after them starts at a count of 2: 5400
// seconds reads "1 hour", 9000 reads "2 hours". Years differ: "1 year" ends at one and a half, "2
// years" covers the rest up to two, and the last row ends at 37 years of 360 days.
constexpr std::array<TimePhrase, 16> kTimePhrases{{
    {1, "now", 1},
    {2, "1 second %s", 1},
    {60, "%d seconds %s", 1},
    {120, "1 minute %s", 1},
    {3600, "%d minutes %s", kMinute},
    {7200, "1 hour %s", 1},
    {86400, "%d hours %s", kHour},
    {172800, "1 day %s", 1},
    {604800, "%d days %s", kDay},
    {1209600, "1 week %s", 1},
    {2592000, "%d weeks %s", kWeek},
    {5184000, "1 month %s", 1},
    {31104000, "%d months %s", kMonth},
    {46656000, "1 year %s", 1},
    {62208000, "2 years %s", 1},
    {1150848000, "%d years %s", kYear},
}};
constexpr std::string_view kBeyondAllPhrases = "a long while %s";

// Any letter but "d" after "%" takes the label, and a "%" at the very end is copied as it is. "%d
// hours %s" with 3 and "ago" gives "3 hours ago".
std::string FillPattern(std::string_view pattern, std::int64_t count, std::string_view label) {
    std::string phrase;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] == '%' && at + 1 < pattern.size()) {
            const char field = pattern[++at];
            phrase += field == 'd' ? std::to_string(count) : std::string(label);
        } else {
            phrase += pattern[at];
        }
    }
    return phrase;
}

constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kShortest = std::numeric_limits<std::int64_t>::min();

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? kLongest : kShortest;
}

std::int64_t SaturatingSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Taking away a negative number can only overflow upwards, and a positive one only downwards.
    return b < 0 ? kLongest : kShortest;
}

std::int64_t SaturatingSecondsToNanoseconds(std::int64_t seconds) {
    std::int64_t nanoseconds = 0;
    if (!__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &nanoseconds))
        return nanoseconds;
    // Reached beyond about 9.22 billion seconds either way; zero cannot overflow, so the sign
    // decides.
    return seconds > 0 ? kLongest : kShortest;
}

std::int64_t NanosecondsSinceEpoch(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

// The outer rows are 61 columns wide and the middle one is 56 plus the version, so the right edge
// lines up when the version has five characters.
std::string BannerText() {
    constexpr std::string_view kShade = "\u2591\u2591";
    std::string banner;
    banner.append(" ").append(Repeat("\u2584", 59)).append(" \n");
    banner.append("\u2590").append(kShade).append(" Tuvo IO ").append(kShade);
    banner.append(" Community development platform CLI v ").append(kProjectVersion).append(" ");
    banner.append(kShade).append("\u258C\n");
    banner.append(" ").append(Repeat("\u2580", 59)).append(" \n");
    return banner;
}

std::string TitleText(std::string_view text) {
    const std::string title = ToUpper(text);
    // The 2 stands for the blanks around the title. "Password" leaves 50, so 25 signs on each
    // side; "Account login" leaves 45, split into 22 and 23. A title of 58 columns or more gets no
    // signs, and the test for 1 keeps a negative gap out of the unsigned casts.
    const int gap = lineSize - DisplayWidth(title) - 2;
    const std::size_t left = gap >= 1 ? static_cast<std::size_t>(gap / 2) : 0;
    const std::size_t right = gap >= 1 ? static_cast<std::size_t>(gap) - left : 0;
    std::string ruler(left, '=');
    ruler.append(" ").append(title).append(" ").append(right, '=');
    return BetweenEmptyLines(Styled(ruler, {style::kBold}));
}

std::string ErrorText(std::string_view text) {
    // Error texts often carry a message from the service; they must not drive the terminal.
    return BetweenEmptyLines(Styled(Printable(text, LineFeeds::Keep), {style::kBrightRed}));
}

std::string ParagraphText(std::string_view text) {
    // Trimming comes before the replacement, so that line feeds at the ends vanish instead of
    // turning into blanks.
    std::string flat(TrimUnicodeWhiteSpace(text));
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    // The words are views into `flat`, which must stay unchanged until the lines have been joined.
    const std::vector<std::string_view> words = SplitAtBlanks(flat);
    std::vector<std::int64_t> lengths;
    lengths.reserve(words.size());
    for (std::string_view word : words) lengths.push_back(static_cast<std::int64_t>(word.size()));

    std::string wrapped;
    // Each line break takes the place of one blank, so the wrapped text is as long as `flat`; the
    // 2 is for the closing line feeds.
    wrapped.reserve(flat.size() + 2);
    const char* separator = "";
    for (const std::string& line : JoinLines(
             words, MinimumRaggednessBreaks(lengths, {kParagraphWidth, kOverlongLinePenalty}))) {
        wrapped += separator;
        wrapped += line;
        separator = "\n";
    }
    return wrapped + "\n\n";
}

void TitleArt() {
    Print(BannerText());
}

void Title(std::string_view text) {
    Print(TitleText(text));
}

void TitleWarn(std::string_view text) {
    Print(TitleText(text));
}

void Error(std::string_view text) {
    Print(ErrorText(text));
}

void ErrorDie(std::string_view text) {
    Error("Oops there was an error: " + std::string(text));
    Exit(0);
}

void Paragraph(std::string_view text) {
    Print(ParagraphText(text));
}

std::string Highlight(std::string_view text) {
    return Styled(text, {style::kBrightCyan});
}

std::string SecsToReadable(std::int64_t seconds) {
    // The clock is read twice, as the target is compared with a second, later reading: a whole
    // number of units from now therefore reads as one unit less. A clock that ticks coarsely can
    // give the same reading twice; the second still counts as the later one.
    const std::int64_t first = NanosecondsSinceEpoch(wallClock().Now());
    const std::int64_t second =
        std::max(NanosecondsSinceEpoch(wallClock().Now()), SaturatingAdd(first, 1));
    // The time between the two readings is taken off the target. For 180 seconds this leaves
    // slightly less than 180, which divides down to "2 minutes from now", while -180 grows
    // slightly and reads "3 minutes ago".
    const std::int64_t fromNow =
        SaturatingAdd(SaturatingSecondsToNanoseconds(seconds), SaturatingSubtract(first, second));

    const bool future = fromNow > 0;
    const std::string_view label = future ? "from now" : "ago";
    // The magnitude of INT64_MIN does not fit in a signed 64-bit number.
    const std::uint64_t difference =
        future ? static_cast<std::uint64_t>(fromNow) : 0 - static_cast<std::uint64_t>(fromNow);

    for (const TimePhrase& row : kTimePhrases) {
        const auto bound =
            static_cast<std::uint64_t>(SaturatingSecondsToNanoseconds(row.boundSeconds));
        if (difference <= bound) {
            const std::uint64_t unit = static_cast<std::uint64_t>(row.unitSeconds) * 1'000'000'000u;
            return FillPattern(row.pattern, static_cast<std::int64_t>(difference / unit), label);
        }
    }
    // The pattern has no "%d", so the count of 0 is never shown.
    return FillPattern(kBeyondAllPhrases, 0, label);
}

}  // namespace tuvo
