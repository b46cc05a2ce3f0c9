#include "cmd/local_time.hpp"

#include <array>
#include <string_view>

#include "platform/os/time_zone.hpp"

namespace tuvo {
namespace {

// Always in English, whatever the user's locale is.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The number filled on the left with `fill` to at least `width` characters.
std::string Padded(int number, std::size_t width, char fill) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), fill);
    return digits;
}

std::string Year(const std::tm& calendar) {
    return std::to_string(calendar.tm_year + 1900);
}

}  // namespace

std::string LocalDate(std::int64_t epochSeconds) {
    const std::optional<LocalTime> local = ToLocalTime(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    const std::tm& day = local->calendar;
    return Year(day) + "-" + Padded(day.tm_mon + 1, 2, '0') + "-" + Padded(day.tm_mday, 2, '0');
}

std::string LocalDateTime(std::int64_t epochSeconds) {
    const std::optional<LocalTime> local = ToLocalTime(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    const std::tm& moment = local->calendar;
    return std::string(kWeekdays[moment.tm_wday]) + " " + std::string(kMonths[moment.tm_mon]) +
           " " + Padded(moment.tm_mday, 2, ' ') + " " + Padded(moment.tm_hour, 2, '0') + ":" +
           Padded(moment.tm_min, 2, '0') + ":" + Padded(moment.tm_sec, 2, '0') + " " + local->zone +
           " " + Year(moment);
}

}  // namespace tuvo
