#include "server/api/window_counts.hpp"

namespace tuvo::server {

int WindowCounts::Count(std::string_view key, std::int64_t now) const {
    const auto found = counts_.find(std::string(key));
    return found == counts_.end() || Passed(found->second, now) ? 0 : found->second.events;
}

void WindowCounts::Add(std::string_view key, std::int64_t now) {
    ForgetPassedWindows(now);
    Window& window = counts_[std::string(key)];
    if (Passed(window, now)) window = {0, now};
    ++window.events;
}

// Counts whose window has passed are dropped once a window, so that events spread over many
// names or addresses cannot grow the map without bound.
void WindowCounts::ForgetPassedWindows(std::int64_t now) {
    if (now < lastSweep_ + limit_.windowSeconds) return;
    lastSweep_ = now;
    std::erase_if(counts_, [&](const auto& entry) { return Passed(entry.second, now); });
}

}  // namespace tuvo::server
