#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tuvo::server {

// Throttles password guessing at the login: after too many failed logins for one account, or
// from one peer address, within a window, every further login of that account (or from that
// peer) is refused with 429 until the window has passed, before any password is hashed. A
// successful login clears its account's count. Thread-safe.
class LoginGuard {
  public:
    struct Limit {
        int failures;                // refused once this many have failed
        std::int64_t windowSeconds;  // counted from the first failure
    };
    static constexpr Limit kPerAccount{10, 15 * 60};
    static constexpr Limit kPerPeer{50, 60};

    // Throws ApiError(429) when the account or the peer is over its limit at `now`.
    void Admit(std::string_view account, std::string_view peer, std::int64_t now);
    void Failed(std::string_view account, std::string_view peer, std::int64_t now);
    void Succeeded(std::string_view account);

  private:
    struct Count {
        int failures = 0;
        std::int64_t windowStart = 0;
    };
    using Counts = std::unordered_map<std::string, Count>;

    static bool Over(const Counts& counts, std::string_view key, const Limit& limit,
                     std::int64_t now);
    static void Add(Counts& counts, std::string_view key, const Limit& limit, std::int64_t now);
    void ForgetOldWindows(std::int64_t now);

    std::mutex mutex_;
    Counts accounts_;
    Counts peers_;
    std::int64_t lastSweep_ = 0;
};

}  // namespace tuvo::server
