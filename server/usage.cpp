/*
 * Admits or refuses calls against an account's trial, per-second rate and monthly allowance, and
 * stores the outcome as daily counters. The rate window lives in memory under the meter's mutex,
 * while the monthly figure is summed from the database on each call that passes the rate check.
 * Day and month reports read the same table through the same sum, so they agree with what Admit
 * enforces.
 */
#include "usage.hpp"

#include <ctime>
#include <string_view>

#include "accounts.hpp"
#include "api_error.hpp"
#include "sqlite.hpp"

namespace tuvo::server {

namespace {

// Days are stored as YYYYMMDD in UTC, so a month is the range YYYYMM00..YYYYMM99.
std::int64_t UtcDay(std::int64_t now) {
    const std::time_t time = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&time, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so time 0 gives 19700000 + 100 + 1 = 19700101.
    return (utc.tm_year + 1900) * 10000LL + (utc.tm_mon + 1) * 100LL + utc.tm_mday;
}

// 20240315 becomes 20240300; adding 99 gives an upper bound past any real day of that month.
std::int64_t MonthStart(std::int64_t day) {
    return day / 100 * 100;
}

// One statement per counter: the column name is part of the SQL, never a bound value.
constexpr std::string_view kCountUsed =
    "INSERT INTO usage (company_id, day, used) VALUES (?, ?, 1) "
    "ON CONFLICT (company_id, day) DO UPDATE SET used = used + 1";
constexpr std::string_view kCountRateLimited =
    "INSERT INTO usage (company_id, day, rate_limited) VALUES (?, ?, 1) "
    "ON CONFLICT (company_id, day) DO UPDATE SET rate_limited = rate_limited + 1";
constexpr std::string_view kCountUseLimited =
    "INSERT INTO usage (company_id, day, use_limited) VALUES (?, ?, 1) "
    "ON CONFLICT (company_id, day) DO UPDATE SET use_limited = use_limited + 1";

UsageCounts SumUsage(Connection& db, std::int64_t account_id, std::int64_t first_day,
                     std::int64_t last_day) {
    // An aggregate without GROUP BY returns one row even when no day matches, but its sums are
    // then NULL; COALESCE turns them into 0.
    Rows rows = db.Query(
        "SELECT COALESCE(SUM(used), 0), COALESCE(SUM(rate_limited), 0), "
        "COALESCE(SUM(use_limited), 0) FROM usage "
        "WHERE company_id = ? AND day BETWEEN ? AND ?",
        account_id, first_day, last_day);
    rows.Next();
    return {rows.Int(0), rows.Int(1), rows.Int(2)};
}

}  // namespace

void UsageMeter::Admit(Connection& db, const Account& account, std::int64_t now) {
    if (account.plan->has_trial && now >= account.trial_ends) throw ApiError(403, "Trial expired");
    // The slot is taken before the monthly check, so a call refused for the month still uses up
    // one of this second's calls. An expired trial uses none.
    const bool within_rate = TakeRateSlot(account, now);
    const std::int64_t day = UtcDay(now);
    // Opened before the sum is read, so the write lock covers both check and increment; otherwise
    // two threads could both see the last free call and both take it.
    WriteTransaction transaction(db);
    if (!within_rate) {
        db.Execute(kCountRateLimited, account.id, day);
        // Commit must come before the throw, or unwinding would roll back the refusal just
        // counted.
        transaction.Commit();
        throw ApiError(429, "Rate limit exceeded: " + std::to_string(account.plan->rate) +
                                " requests a second");
    }
    if (SumUsage(db, account.id, MonthStart(day), MonthStart(day) + 99).used >=
        account.plan->monthly) {
        db.Execute(kCountUseLimited, account.id, day);
        transaction.Commit();
        throw ApiError(429, "Monthly limit reached: " + std::to_string(account.plan->monthly) +
                                " requests a month");
    }
    db.Execute(kCountUsed, account.id, day);
    transaction.Commit();
}

bool UsageMeter::TakeRateSlot(const Account& account, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Window& window = windows_[account.id];
    if (window.second != now) window = {now, 0};
    if (window.calls >= account.plan->rate) return false;
    ++window.calls;
    return true;
}

UsageCounts DayUsage(Connection& db, std::int64_t account_id, std::int64_t now) {
    const std::int64_t day = UtcDay(now);
    return SumUsage(db, account_id, day, day);
}

UsageCounts MonthUsage(Connection& db, std::int64_t account_id, std::int64_t now) {
    const std::int64_t month = MonthStart(UtcDay(now));
    return SumUsage(db, account_id, month, month + 99);
}

}  // namespace tuvo::server
