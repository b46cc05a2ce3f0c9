#include "cmd/local_time.hpp"

#include <ctime>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace tuvo {
namespace {

std::string FormatLocal(std::int64_t epochSeconds, const char* format) {
    std::tm local{};
    const bool representable = epochSeconds >= std::numeric_limits<std::time_t>::min() &&
                               epochSeconds <= std::numeric_limits<std::time_t>::max();
    const std::time_t time = static_cast<std::time_t>(epochSeconds);
    if (!representable || localtime_r(&time, &local) == nullptr) {
        return std::to_string(epochSeconds);
    }
    // The classic locale keeps the English day and month names whatever the user's locale is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format);
    return text.str();
}

}  // namespace

std::string LocalDate(std::int64_t epochSeconds) {
    return FormatLocal(epochSeconds, "%Y-%m-%d");
}

std::string LocalDateTime(std::int64_t epochSeconds) {
    return FormatLocal(epochSeconds, "%a %b %e %H:%M:%S %Z %Y");
}

}  // namespace tuvo
