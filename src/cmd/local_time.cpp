#include "cmd/local_time.hpp"

#include <array>
#include <string_view>

#include "platform/os/local_calendar.hpp"

namespace tuvo {
namespace {

// English names, whatever the user's language, as the C locale writes them.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The number with at least `width` digits, zeros in front (and a sign before them).
std::string Padded(std::int64_t number, std::size_t width, char pad = '0') {
    std::string digits = std::to_string(number < 0 ? 0 - static_cast<std::uint64_t>(number)
                                                   : static_cast<std::uint64_t>(number));
    if (digits.size() < width) digits.insert(0, width - digits.size(), pad);
    return number < 0 ? "-" + digits : digits;
}

}  // namespace

std::string LocalDate(std::int64_t epochSeconds) {
    const auto local = LocalCalendar(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    const CalendarTime& date = local->calendar;
    return Padded(date.year, 4) + "-" + Padded(date.month, 2) + "-" + Padded(date.day, 2);
}

std::string LocalDateTime(std::int64_t epochSeconds) {
    const auto local = LocalCalendar(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    const CalendarTime& time = local->calendar;
    return std::string(kWeekdays[time.weekday]) + " " + std::string(kMonths[time.month - 1]) + " " +
           Padded(time.day, 2, ' ') + " " + Padded(time.hour, 2) + ":" + Padded(time.minute, 2) +
           ":" + Padded(time.second, 2) + " " + local->zone + " " + Padded(time.year, 4);
}

}  // namespace tuvo
