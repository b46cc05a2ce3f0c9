#include "platform/os/local_calendar.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace tuvo {
namespace {

// Moments farther away than this (some 36 thousand million years) lie beyond every year a C
// calendar holds; they are not asked of the system, whose arithmetic would overflow on them.
constexpr std::int64_t kFarthestMoment = std::int64_t{1} << 60;
// The years a C calendar (struct tm) holds, counted from 1900 in an int.
constexpr std::int64_t kFirstYear = std::int64_t{std::numeric_limits<int>::min()} + 1900;
constexpr std::int64_t kLastYear = std::int64_t{std::numeric_limits<int>::max()} + 1900;
// The longest time between two equal readings of the offset across which it is taken to hold.
constexpr std::int64_t kSteadySpan = 3600;

bool WithinReach(std::int64_t epochSeconds) {
    return epochSeconds >= -kFarthestMoment && epochSeconds <= kFarthestMoment;
}

bool SameOffset(const LocalOffset& one, const LocalOffset& other) {
    return one.seconds == other.seconds && one.zone == other.zone;
}

std::optional<LocalTime> CalendarAt(std::int64_t epochSeconds, const LocalOffset& offset) {
    std::int64_t local = 0;
    if (__builtin_add_overflow(epochSeconds, offset.seconds, &local)) return std::nullopt;
    const CalendarTime calendar = CalendarFromEpoch(local);
    if (calendar.year < kFirstYear || calendar.year > kLastYear) return std::nullopt;
    return LocalTime{calendar, offset.zone};
}

}  // namespace

std::optional<LocalTime> LocalCalendar(std::int64_t epochSeconds) {
    if (!WithinReach(epochSeconds)) return std::nullopt;
    const std::optional<LocalOffset> offset = LocalOffsetAt(epochSeconds);
    if (!offset) return std::nullopt;
    return CalendarAt(epochSeconds, *offset);
}

std::optional<LocalTime> LocalCalendarReader::At(std::int64_t epochSeconds) {
    const LocalOffset* offset = OffsetAt(epochSeconds);
    if (offset == nullptr) return std::nullopt;
    return CalendarAt(epochSeconds, *offset);
}

std::optional<std::int64_t> LocalCalendarReader::LocalSeconds(std::int64_t epochSeconds) {
    const LocalOffset* offset = OffsetAt(epochSeconds);
    std::int64_t local = 0;
    if (offset == nullptr || __builtin_add_overflow(epochSeconds, offset->seconds, &local)) {
        return std::nullopt;
    }
    return local;
}

const LocalOffset* LocalCalendarReader::OffsetAt(std::int64_t epochSeconds) {
    if (!WithinReach(epochSeconds)) return nullptr;
    if (offset_ && epochSeconds >= first_ && epochSeconds <= last_) return &*offset_;
    std::optional<LocalOffset> reading = LocalOffsetAt(epochSeconds);
    if (!reading) return nullptr;
    if (Extends(epochSeconds, reading)) {
        // The moments that follow are likely to lie further on the same way: read an hour ahead.
        const std::int64_t ahead =
            epochSeconds == last_ ? epochSeconds + kSteadySpan : epochSeconds - kSteadySpan;
        if (WithinReach(ahead)) Extends(ahead, LocalOffsetAt(ahead));
    } else {
        offset_ = std::move(reading);
        first_ = last_ = epochSeconds;
    }
    return &*offset_;
}

bool LocalCalendarReader::Extends(std::int64_t moment, const std::optional<LocalOffset>& reading) {
    if (!offset_ || !reading || !SameOffset(*offset_, *reading)) return false;
    if (moment < first_ - kSteadySpan || moment > last_ + kSteadySpan) return false;
    first_ = std::min(first_, moment);
    last_ = std::max(last_, moment);
    return true;
}

}  // namespace tuvo
