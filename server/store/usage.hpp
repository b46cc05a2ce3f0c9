#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace tuvo::server {

class DbSession;
class Database;
struct Account;

struct UsageCounts {
    std::int64_t used = 0;
    std::int64_t rate_limited = 0;
    std::int64_t use_limited = 0;
};

// Decides whether an authenticated call may run and counts it. Refusals: 403 "Trial expired"
// once a trial has ended; 429 over the plan's per-second rate (counted as rate_limited) or
// its monthly allowance (counted as use_limited). Calls let through count as used.
//
// Counting happens in memory, so a signed read never writes to the database; the counts go
// to the database every second and when the meter is destroyed. Only a crash can lose counts,
// at most the last second's.
class UsageMeter {
  public:
    explicit UsageMeter(Database& database);
    UsageMeter(const UsageMeter&) = delete;
    UsageMeter& operator=(const UsageMeter&) = delete;
    ~UsageMeter();

    void Admit(DbSession& db, const Account& account, std::int64_t now);

    // Usage in the UTC day, and in the UTC month, that `now` falls in: what is stored and what
    // is counted in memory, each count once. Only reads, so a status reply neither waits for
    // nor fails with a write (on a full disk, say).
    UsageCounts Day(DbSession& db, std::int64_t account_id, std::int64_t now);
    UsageCounts Month(DbSession& db, std::int64_t account_id, std::int64_t now);

  private:
    struct Window {
        std::int64_t second = 0;
        std::int64_t calls = 0;
    };
    struct MonthTally {
        std::int64_t month = 0;  // YYYYMM00
        std::int64_t used = 0;   // stored and pending
    };
    using AccountDay = std::pair<std::int64_t, std::int64_t>;

    // Under mutex_. False when the refusal was counted; the caller throws after unlocking.
    bool TakeRateSlot(const Account& account, std::int64_t now);
    MonthTally& TallyFor(DbSession& db, std::int64_t account_id, std::int64_t day);
    UsageCounts Counted(DbSession& db, std::int64_t account_id, std::int64_t first_day,
                        std::int64_t last_day);
    // Writes the counts kept in memory; they leave memory once committed.
    void Flush(DbSession& db);
    // Ends a commit: the committed batch (nullptr when the commit failed) leaves memory.
    void EndCommit(const std::map<AccountDay, UsageCounts>* committed);
    void FlushEverySecond();

    Database& database_;
    std::mutex mutex_;
    std::unordered_map<std::int64_t, Window> windows_;     // by account id
    std::unordered_map<std::int64_t, MonthTally> months_;  // by account id
    std::map<AccountDay, UsageCounts> pending_;            // not yet committed
    bool committing_ = false;                              // a flush is committing
    std::uint64_t commits_ = 0;                            // flushes committed so far
    std::condition_variable commit_ended_;
    std::condition_variable stop_requested_;
    bool stopping_ = false;
    std::thread flusher_;
};

}  // namespace tuvo::server
