#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/local_calendar.hpp"

namespace tuvo {

// Seconds since the Unix epoch shown in the local time zone. A time beyond what a C calendar
// holds (some two thousand million years either way) is shown as its number of seconds.
std::string LocalDate(std::int64_t epochSeconds);      // "2018-03-05"
std::string LocalDateTime(std::int64_t epochSeconds);  // "Mon Mar  5 09:04:05 UTC 2018"

// LocalDate for the many moments of a list: the zone is read once per stretch of time (see the
// reader), and a date is made once per local day, not once per moment. The time zone must not
// change while it is in use.
class LocalDates {
  public:
    // Appends the moment's date, as LocalDate shows it, to `out`.
    void Append(std::string& out, std::int64_t epochSeconds);

  private:
    LocalCalendarReader zone_;
    std::optional<std::int64_t> day_;  // the local day whose date `date_` holds
    std::string date_;
};

}  // namespace tuvo
