#include "server/store/usage.hpp"

#include <chrono>
#include <ctime>
#include <string>

#include "server/store/accounts.hpp"
#include "server/store/api_error.hpp"
#include "server/store/log.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

// Days are stored as YYYYMMDD in UTC, so a month is the range YYYYMM00..YYYYMM99.
std::int64_t UtcDay(std::int64_t now) {
    const std::time_t time = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return (utc.tm_year + 1900) * 10000LL + (utc.tm_mon + 1) * 100LL + utc.tm_mday;
}

std::int64_t MonthOf(std::int64_t day) {
    return day / 100 * 100;
}

UsageCounts SumUsage(DbSession& db, std::int64_t account_id, std::int64_t first_day,
                     std::int64_t last_day) {
    Rows rows = db.Query(
        "SELECT COALESCE(SUM(used), 0), COALESCE(SUM(rate_limited), 0), "
        "COALESCE(SUM(use_limited), 0) FROM usage "
        "WHERE company_id = ? AND day BETWEEN ? AND ?",
        account_id, first_day, last_day);
    rows.Next();
    return {rows.Int(0), rows.Int(1), rows.Int(2)};
}

}  // namespace

UsageMeter::UsageMeter(Database& database)
    : database_(database), flusher_([this] { FlushEverySecond(); }) {}

UsageMeter::~UsageMeter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_requested_.notify_one();
    flusher_.join();
    try {
        Flush(*database_.Connect());
    } catch (const std::exception& error) {
        LogLine(std::string("usage counts lost: ") + error.what());
    }
}

void UsageMeter::Admit(DbSession& db, const Account& account, std::int64_t now) {
    if (account.plan->has_trial && now >= account.trial_ends) throw ApiError(403, "Trial expired");
    const std::int64_t day = UtcDay(now);
    std::unique_lock lock(mutex_);
    UsageCounts& pending = pending_[{account.id, day}];
    if (!TakeRateSlot(account, now)) {
        ++pending.rate_limited;
        lock.unlock();
        throw ApiError(429, "Rate limit exceeded: " + std::to_string(account.plan->rate) +
                                " requests a second");
    }
    MonthTally& tally = TallyFor(db, account.id, day);
    if (tally.used >= account.plan->monthly) {
        ++pending.use_limited;
        lock.unlock();
        throw ApiError(429, "Monthly limit reached: " + std::to_string(account.plan->monthly) +
                                " requests a month");
    }
    ++tally.used;
    ++pending.used;
}

// A call stamped with an earlier second than the window's (its thread read the clock just
// before another's) counts in the current window instead of opening an old one anew.
bool UsageMeter::TakeRateSlot(const Account& account, std::int64_t now) {
    Window& window = windows_[account.id];
    if (now > window.second) window = {now, 0};
    if (window.calls >= account.plan->rate) return false;
    ++window.calls;
    return true;
}

// Read from the database once per account and month; from then on counted here. Used counts
// pending for a month only exist once its tally does, so the sum read misses none. The tally
// only moves forward: a call stamped with an earlier month (its thread read the clock just before
// the month turned) counts against the current month's allowance, because reading the earlier
// month again, and then this one, would miss the counts not yet stored.
UsageMeter::MonthTally& UsageMeter::TallyFor(DbSession& db, std::int64_t account_id,
                                             std::int64_t day) {
    MonthTally& tally = months_[account_id];
    const std::int64_t month = MonthOf(day);
    if (month > tally.month) tally = {month, SumUsage(db, account_id, month, month + 99).used};
    return tally;
}

// The batch stays counted in memory until its commit, and leaves it under the same lock that
// ends the commit; readers (Counted) retry a read that a commit overlapped.
void UsageMeter::Flush(DbSession& db) {
    std::map<AccountDay, UsageCounts> batch;
    {
        std::lock_guard lock(mutex_);
        batch = pending_;
    }
    if (batch.empty()) return;
    WriteTransaction transaction(db);
    for (const auto& [key, counts] : batch) {
        db.Execute(
            "INSERT INTO usage (company_id, day, used, rate_limited, use_limited) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (company_id, day) DO UPDATE SET "
            "used = used + excluded.used, rate_limited = rate_limited + excluded.rate_limited, "
            "use_limited = use_limited + excluded.use_limited",
            key.first, key.second, counts.used, counts.rate_limited, counts.use_limited);
    }
    {
        std::lock_guard lock(mutex_);
        committing_ = true;
    }
    try {
        transaction.Commit();
    } catch (...) {
        EndCommit(nullptr);
        throw;
    }
    EndCommit(&batch);
}

void UsageMeter::EndCommit(const std::map<AccountDay, UsageCounts>* committed) {
    {
        std::lock_guard lock(mutex_);
        committing_ = false;
        if (committed) {
            ++commits_;
            for (const auto& [key, counts] : *committed) {
                UsageCounts& left = pending_[key];
                left = {left.used - counts.used, left.rate_limited - counts.rate_limited,
                        left.use_limited - counts.use_limited};
                if (left.used == 0 && left.rate_limited == 0 && left.use_limited == 0) {
                    pending_.erase(key);
                }
            }
        }
    }
    commit_ended_.notify_all();
}

void UsageMeter::FlushEverySecond() {
    std::unique_lock lock(mutex_);
    while (!stop_requested_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
        lock.unlock();
        try {
            Flush(*database_.Connect());
        } catch (const std::exception& error) {
            LogLine(std::string("usage counts not stored yet: ") + error.what());
        }
        lock.lock();
    }
}

UsageCounts UsageMeter::Counted(DbSession& db, std::int64_t account_id, std::int64_t first_day,
                                std::int64_t last_day) {
    std::unique_lock lock(mutex_);
    while (true) {
        commit_ended_.wait(lock, [this] { return !committing_; });
        const std::uint64_t commits = commits_;
        lock.unlock();
        UsageCounts counts = SumUsage(db, account_id, first_day, last_day);
        lock.lock();
        if (committing_ || commits_ != commits) continue;  // the stored sum may hold a batch twice
        const auto last = pending_.upper_bound({account_id, last_day});
        for (auto it = pending_.lower_bound({account_id, first_day}); it != last; ++it) {
            counts.used += it->second.used;
            counts.rate_limited += it->second.rate_limited;
            counts.use_limited += it->second.use_limited;
        }
        return counts;
    }
}

UsageCounts UsageMeter::Day(DbSession& db, std::int64_t account_id, std::int64_t now) {
    const std::int64_t day = UtcDay(now);
    return Counted(db, account_id, day, day);
}

UsageCounts UsageMeter::Month(DbSession& db, std::int64_t account_id, std::int64_t now) {
    const std::int64_t month = MonthOf(UtcDay(now));
    return Counted(db, account_id, month, month + 99);
}

}  // namespace tuvo::server
