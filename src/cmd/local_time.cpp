#include "cmd/local_time.hpp"

#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/os/local_calendar.hpp"

namespace tuvo {
namespace {

std::string Put(const std::tm& local, const char* format) {
    // The classic locale keeps the English day and month names whatever the user's locale is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format);
    return text.str();
}

// At least four digits, so that the year 997 shows as 0997 (and the year -5 as -0005).
std::string Year(const std::tm& local) {
    const std::int64_t year = std::int64_t{local.tm_year} + 1900;
    std::string digits = std::to_string(year < 0 ? -year : year);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return year < 0 ? "-" + digits : digits;
}

// Padded with a blank to two places, as in "Mar  5".
std::string DayOfMonth(const std::tm& local) {
    std::string day = std::to_string(local.tm_mday);
    return day.size() < 2 ? " " + day : day;
}

}  // namespace

std::string LocalDate(std::int64_t epochSeconds) {
    const auto local = LocalCalendar(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    return Year(*local) + Put(*local, "-%m-%d");
}

std::string LocalDateTime(std::int64_t epochSeconds) {
    const auto local = LocalCalendar(epochSeconds);
    if (!local) return std::to_string(epochSeconds);
    // Only conversions that every C library knows: Windows' has no %e, and its %Z is the
    // calendar's business.
    return Put(*local, "%a %b ") + DayOfMonth(*local) + Put(*local, " %H:%M:%S ") +
           LocalZoneName(*local) + " " + Year(*local);
}

}  // namespace tuvo
