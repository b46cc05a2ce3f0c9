#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace tuvo::server {

class Connection;
struct Account;

struct UsageCounts {
    std::int64_t used = 0;
    std::int64_t rate_limited = 0;
    std::int64_t use_limited = 0;
};

// Decides whether an authenticated call may run and counts it. Refusals: 403 "Trial expired"
// once a trial has ended; 429 over the plan's per-second rate (counted as rate_limited) or
// its monthly allowance (counted as use_limited). Calls let through count as used.
class UsageMeter {
  public:
    void Admit(Connection& db, const Account& account, std::int64_t now);

  private:
    struct Window {
        std::int64_t second = 0;
        std::int64_t calls = 0;
    };

    // Takes one of this second's calls for the account; false when none is left.
    bool TakeRateSlot(const Account& account, std::int64_t now);

    std::mutex mutex_;
    std::unordered_map<std::int64_t, Window> windows_;  // by account id
};

// Usage of the UTC day, and of the UTC month, that `now` falls in.
UsageCounts DayUsage(Connection& db, std::int64_t account_id, std::int64_t now);
UsageCounts MonthUsage(Connection& db, std::int64_t account_id, std::int64_t now);

}  // namespace tuvo::server
