#include "cmd/local_time.hpp"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/os/local_calendar.hpp"

namespace tuvo {
namespace {

// English names, whatever the user's language, as the C locale writes them.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends the number with at least `width` digits, `pad` in front (and a sign before them).
void AppendPadded(std::string& out, std::int64_t number, std::size_t width, char pad = '0') {
    // The largest 64-bit magnitude has 20 digits, so to_chars can't run out of room.
    char digits[24];
    // Negating as unsigned is defined even for the lowest int64_t, whose magnitude has no signed
    // counterpart.
    const std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    const std::size_t length = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    if (number < 0) out += '-';
    // The width counts digits only, the sign comes on top: -5 with width 4 gives "-0005".
    if (length < width) out.append(width - length, pad);
    out.append(digits, length);
}

void AppendDate(std::string& shown, std::int64_t epochSeconds,
                const std::optional<LocalTime>& local) {
    if (!local) {
        shown += std::to_string(epochSeconds);
        return;
    }
    const CalendarTime& date = local->calendar;
    if (date.year >= 0 && date.year <= 9999) {
        // The usual date, written into its ten bytes at once.
        const auto digit = [](std::int64_t number) { return static_cast<char>('0' + number % 10); };
        const char text[] = {digit(date.year / 1000),
                             digit(date.year / 100),
                             digit(date.year / 10),
                             digit(date.year),
                             '-',
                             digit(date.month / 10),
                             digit(date.month),
                             '-',
                             digit(date.day / 10),
                             digit(date.day)};
        shown.append(text, sizeof text);
        return;
    }
    AppendPadded(shown, date.year, 4);
    shown += '-';
    AppendPadded(shown, date.month, 2);
    shown += '-';
    AppendPadded(shown, date.day, 2);
}

}  // namespace

std::string LocalDate(std::int64_t epochSeconds) {
    std::string shown;
    AppendDate(shown, epochSeconds, LocalCalendar(epochSeconds));
    return shown;
}

void LocalDates::Append(std::string& out, std::int64_t epochSeconds) {
    constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
    std::optional<std::int64_t> day = zone_.LocalSeconds(epochSeconds);
    if (day) *day = *day / kSecondsPerDay - (*day % kSecondsPerDay < 0 ? 1 : 0);  // rounded down
    if (!day || day != day_) {
        const std::optional<LocalTime> local = zone_.At(epochSeconds);
        date_.clear();
        AppendDate(date_, epochSeconds, local);
        // A moment shown as its number of seconds shares its text with no other.
        day_ = local ? day : std::nullopt;
    }
    out += date_;
}

std::string LocalDateTime(std::int64_t epochSeconds) {
    const auto local = LocalCalendar(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    const CalendarTime& time = local->calendar;
    // Both values index the tables unchecked: the weekday has to run from 0 for Sunday to 6, the
    // month from 1 to 12.
    std::string shown =
        std::string(kWeekdays[time.weekday]) + " " + std::string(kMonths[time.month - 1]) + " ";
    // The day is padded with a blank, not a zero, which keeps the later fields in the same column:
    // "Mar  5", "Mar 15".
    AppendPadded(shown, time.day, 2, ' ');
    shown += ' ';
    AppendPadded(shown, time.hour, 2);
    shown += ':';
    AppendPadded(shown, time.minute, 2);
    shown += ':';
    AppendPadded(shown, time.second, 2);
    shown += ' ' + local->zone + ' ';
    AppendPadded(shown, time.year, 4);
    return shown;
}

}  // namespace tuvo
