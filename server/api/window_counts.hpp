#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tuvo::server {

// How many events of one key a window allows, counted from the first of them.
struct WindowLimit {
    int events;
    std::int64_t windowSeconds;
};

// Events per key (an account, an address, or both) in windows of a fixed length, each counted
// from its key's first event. Not thread-safe: its owner locks.
class WindowCounts {
  public:
    explicit WindowCounts(WindowLimit limit) : limit_(limit) {}

    // Events of the key in its window at `now`.
    int Count(std::string_view key, std::int64_t now) const;
    bool Reached(std::string_view key, std::int64_t now) const {
        return Count(key, now) >= limit_.events;
    }
    void Add(std::string_view key, std::int64_t now);
    void Forget(std::string_view key) { counts_.erase(std::string(key)); }

  private:
    struct Window {
        int events = 0;
        std::int64_t start = 0;
    };
    bool Passed(const Window& window, std::int64_t now) const {
        return now >= window.start + limit_.windowSeconds;
    }
    void ForgetPassedWindows(std::int64_t now);

    WindowLimit limit_;
    std::unordered_map<std::string, Window> counts_;
    std::int64_t lastSweep_ = 0;
};

}  // namespace tuvo::server
