/*
 * Runs a UsageMeter against a scratch SQLite database and compares its admissions, refusals and
 * counts with fixed texts. The fixture's Admit turns a call's outcome into a string, Day and Month
 * ask the meter, and Stored reads the usage table directly, so counts still in memory can be told
 * from written ones. Time is passed in as Unix seconds, so changes of second, day and month need
 * no waiting. The last test reads the same kind of counts through HandleStatus and the service's
 * own meter.
 */
#include "server/store/usage.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/api/handlers.hpp"
#include "server/service_fixture.hpp"
#include "server/store/api_error.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {
namespace {

using nlohmann::json;
using tuvo::testing::kNow;

constexpr std::int64_t kFebruary = 1'706'745'600;  // 2024-02-01T00:00:00Z
constexpr std::int64_t kMarch = 1'709'251'200;     // 2024-03-01T00:00:00Z, after a 29th

std::string Text(const UsageCounts& counts) {
    return std::to_string(counts.used) + " used, " + std::to_string(counts.rate_limited) +
           " rate limited, " + std::to_string(counts.use_limited) + " use limited";
}

// Sets the local time zone until the end of the scope.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : variable_(std::in_place, "TZ", zone) { ::tzset(); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    ~ScopedTimeZone() {
        // The reset has to come before tzset: left to ordinary member destruction, the variable
        // would outlive this body and tzset would read the zone being dropped.
        variable_.reset();
        ::tzset();
    }

  private:
    std::optional<tuvo::testing::ScopedEnvironment> variable_;
};

class UsageMeterTest : public ::testing::Test {
  protected:
    // "ok", or the refusal's status and text.
    std::string Admit(const Account& account, std::int64_t now) {
        try {
            meter_->Admit(*database_.Get().Connect(), account, now);
            return "ok";
        } catch (const ApiError& error) {
            return std::to_string(error.Status()) + " " + error.what();
        }
    }

    // The counts of the UTC day, and month, of `now`: stored and still in memory.
    std::string Day(const Account& account, std::int64_t now) {
        return Text(meter_->Day(*database_.Get().Connect(), account.id, now));
    }
    std::string Month(const Account& account, std::int64_t now) {
        return Text(meter_->Month(*database_.Get().Connect(), account.id, now));
    }

    // What the database holds for the account, all days together.
    std::string Stored(const Account& account) {
        // SUM over no rows is NULL, which COALESCE turns into 0, and an aggregate without GROUP BY
        // yields exactly one row, so an account with nothing stored reads as three zeros.
        Rows rows = database_.Get().Connect()->Query(
            "SELECT COALESCE(SUM(used), 0), COALESCE(SUM(rate_limited), 0), "
            "COALESCE(SUM(use_limited), 0) FROM usage WHERE company_id = ?",
            account.id);
        rows.Next();
        return Text({rows.Int(0), rows.Int(1), rows.Int(2)});
    }

    // Declared before the meter so that it is destroyed after it, since a meter still stores
    // counts when it ends.
    tuvo::testing::ScratchDatabase database_;
    std::optional<UsageMeter> meter_{std::in_place, database_.Get()};
};

TEST_F(UsageMeterTest, AllowsThePlansRateInEachSecondAndCountsTheRefusals) {
    const struct {
        const char* company;
        const char* plan;
        int rate;
    } cases[] = {{"on-trial", "io.trial", 10}, {"on-pro", "io.pro", 100}};
    for (const auto& [company, plan, rate] : cases) {
        const Account account = database_.AddAccount(company, plan);
        const std::string refusal =
            "429 Rate limit exceeded: " + std::to_string(rate) + " requests a second";
        std::vector<std::string> expected, outcomes;
        for (const std::int64_t second : {kNow, kNow + 1, kNow + 5}) {
            // One call more than the rate, so the last in each second is refused: for io.trial, 11
            // calls in each of 3 seconds give 30 used and 3 rate limited.
            for (int call = 0; call <= rate; ++call) {
                expected.push_back(call < rate ? "ok" : refusal);
                outcomes.push_back(Admit(account, second));
            }
        }
        EXPECT_EQ(expected, outcomes) << plan;
        EXPECT_EQ(std::to_string(3 * rate) + " used, 3 rate limited, 0 use limited",
                  Day(account, kNow))
            << plan;
    }
}

TEST_F(UsageMeterTest, KeepsEachAccountsWindowApart) {
    const Account acme = database_.AddAccount("acme", "io.trial");
    const Account globex = database_.AddAccount("globex", "io.trial");
    // The calls alternate, so a window shared by both accounts would be full after five rounds and
    // refuse acme's sixth call.
    for (int call = 0; call < 10; ++call) {
        ASSERT_EQ("ok", Admit(acme, kNow)) << call;
        ASSERT_EQ("ok", Admit(globex, kNow)) << call;
    }
    EXPECT_EQ("429 Rate limit exceeded: 10 requests a second", Admit(acme, kNow));
    EXPECT_EQ("10 used, 1 rate limited, 0 use limited", Day(acme, kNow));
    EXPECT_EQ("10 used, 0 rate limited, 0 use limited", Day(globex, kNow));
}

TEST_F(UsageMeterTest, ACallStampedWithAnEarlierSecondCountsInTheCurrentWindow) {
    const Account acme = database_.AddAccount("acme", "io.trial");
    for (int call = 0; call < 10; ++call) ASSERT_EQ("ok", Admit(acme, kNow - 1)) << call;
    for (int call = 0; call < 10; ++call) ASSERT_EQ("ok", Admit(acme, kNow)) << call;
    const std::string refusal = "429 Rate limit exceeded: 10 requests a second";
    // The window of kNow is full before these steps. If an older stamp opened a new window, the
    // first step would be admitted; instead the refusals last until kNow + 1 arrives. Ten, ten and
    // the last step make 21 used.
    const struct {
        std::int64_t now;
        std::string outcome;
    } steps[] = {{kNow - 1, refusal}, {kNow, refusal}, {kNow - 1, refusal}, {kNow + 1, "ok"}};
    for (const auto& [now, outcome] : steps) EXPECT_EQ(outcome, Admit(acme, now)) << now;
    EXPECT_EQ("21 used, 3 rate limited, 0 use limited", Day(acme, kNow));
}

// A call stamped with the month before counts against the current month's allowance, and the
// month's counts not yet stored are never lost by reading the month again.
TEST_F(UsageMeterTest, ACallStampedInTheMonthBeforeCountsAgainstTheCurrentMonth) {
    const Account acme = database_.AddAccount("acme", "io.trial", kMarch);
    // With 9,994 stored, the five calls below make 9,999, which leaves room for just one more in
    // February.
    database_.Get().Connect()->Execute(
        "INSERT INTO usage (company_id, day, used) VALUES (?, 20240201, 9994)", acme.id);
    for (int call = 0; call < 5; ++call) ASSERT_EQ("ok", Admit(acme, kFebruary)) << call;
    // Stamped in January, admitted after February's calls: February's 10,000th.
    EXPECT_EQ("ok", Admit(acme, kFebruary - 1));
    // A new second, so the rate of 10 a second has room and the refusal can come only from the
    // month's allowance.
    EXPECT_EQ("429 Monthly limit reached: 10000 requests a month", Admit(acme, kFebruary + 1));
}

// Counts are read from what is stored and what is still in memory, without a write: a status
// reply is served while the database cannot be written, and counts each call once before and
// after the counts are stored.
TEST_F(UsageMeterTest, CountsAreReadOnceWhileTheDatabaseCannotBeWritten) {
    const std::int64_t now = std::time(nullptr);
    const Account acme = database_.AddAccount("acme", "io.trial", now + kTrialSeconds);
    auto writer = database_.Get().Connect();
    std::optional<WriteTransaction> blocker(std::in_place, *writer);  // the meter's writes wait

    // Outcomes are ignored here: ten calls are admitted and two refused, and both kinds must be
    // counted while no write is possible.
    for (int call = 0; call < 12; ++call) Admit(acme, now);
    const std::string expected = "10 used, 2 rate limited, 0 use limited";
    // Read on another thread so that a read stuck behind the blocked writer shows up as a timeout
    // below.
    auto reading =
        std::async(std::launch::async, [&] { return Day(acme, now) + " / " + Month(acme, now); });
    ASSERT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(1)));
    EXPECT_EQ(expected + " / " + expected, reading.get());
    // Zeros in the table show that the counts just read came from memory.
    EXPECT_EQ("0 used, 0 rate limited, 0 use limited", Stored(acme));

    blocker.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No further call is admitted, so the meter has to store the counts on its own. The wait ends
    // after five seconds either way, and the check below decides.
    while (Stored(acme) != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(expected, Stored(acme));
    // A count kept in memory after being stored would be added twice and read as 20 used.
    EXPECT_EQ(expected + " / " + expected, Day(acme, now) + " / " + Month(acme, now));
}

TEST_F(UsageMeterTest, CountsEachCallInItsUtcDayAndMonthWhateverTheLocalZone) {
    // Twelve hours ahead of UTC: local days and months turn at noon UTC.
    const ScopedTimeZone zone("XYZ-12");
    // The plan with 100 calls a second, because the 16 calls at kMarch share one second and
    // io.trial would refuse six of them.
    const Account acme = database_.AddAccount("acme", "io.pro");
    // The call counts are powers of two, so a total shows which groups it holds: 12 is 4 + 8,
    // February's two. The first two stamps are 11:59:59 and 23:59:59 UTC on 31 January, which
    // local time would put on different days and in different months.
    const struct {
        std::int64_t now;
        int calls;
    } calls[] = {
        {kFebruary - 43'201, 1}, {kFebruary - 1, 2}, {kFebruary, 4}, {kMarch - 1, 8}, {kMarch, 16}};
    for (const auto& [now, count] : calls) {
        for (int call = 0; call < count; ++call) ASSERT_EQ("ok", Admit(acme, now)) << now;
    }
    const struct {
        std::int64_t now;
        const char* day;
        const char* month;
    } cases[] = {
        {kFebruary - 43'201, "3 used, 0 rate limited, 0 use limited",
         "3 used, 0 rate limited, 0 use limited"},
        {kFebruary, "4 used, 0 rate limited, 0 use limited",
         "12 used, 0 rate limited, 0 use limited"},
        {kMarch - 1, "8 used, 0 rate limited, 0 use limited",
         "12 used, 0 rate limited, 0 use limited"},
        {kMarch, "16 used, 0 rate limited, 0 use limited",
         "16 used, 0 rate limited, 0 use limited"},
        {kMarch + 86'400, "0 used, 0 rate limited, 0 use limited",
         "16 used, 0 rate limited, 0 use limited"},
    };
    for (const auto& [now, day, month] : cases) {
        EXPECT_EQ(day, Day(acme, now)) << now;
        EXPECT_EQ(month, Month(acme, now)) << now;
    }
}

TEST_F(UsageMeterTest, MonthlyAllowanceHoldsAcrossARestartAndRenewsWithTheMonth) {
    // 10,000 a month, 10 a second, in a trial that lasts past the month.
    const Account acme = database_.AddAccount("acme", "io.trial", kMarch);
    // Ten calls in each of 999 seconds end at kFebruary - 3, which leaves kFebruary - 2 for the
    // last ten of January and kFebruary - 1 for the refused one.
    const std::int64_t start = kFebruary - 1001;
    for (int call = 0; call < 9'990; ++call) {
        ASSERT_EQ("ok", Admit(acme, start + call / 10)) << call;
    }
    // A restart: the old meter stores its counts, the new one starts from them.
    meter_.emplace(database_.Get());
    for (int call = 0; call < 10; ++call) ASSERT_EQ("ok", Admit(acme, kFebruary - 2)) << call;
    EXPECT_EQ("429 Monthly limit reached: 10000 requests a month", Admit(acme, kFebruary - 1));
    EXPECT_EQ("ok", Admit(acme, kFebruary));
    // The refused call counts as use limited, not as used, and January can still be read after a
    // call in February.
    EXPECT_EQ("10000 used, 0 rate limited, 1 use limited", Month(acme, kFebruary - 1));
    EXPECT_EQ("1 used, 0 rate limited, 0 use limited", Month(acme, kFebruary));
}

TEST(StatusReply, ShowsTheCallsCountedSoFarWithoutWaitingForTheMeter) {
    tuvo::testing::ScratchService service;
    const Account acme = service.AddAccount("acme", "io.trial");
    for (int call = 0; call < 12; ++call) {
        try {
            service.Context().usage.Admit(*service.Get().Connect(), acme, kNow);
        } catch (const ApiError&) {
        }
    }
    // Both periods match because the account has no earlier calls; the status request itself adds
    // nothing to them.
    const json counts = {{"used", 10}, {"rate_limited", 2}, {"use_limited", 0}};
    EXPECT_EQ(json({{"today", counts}, {"this_month", counts}}),
              service.Run(HandleStatus, acme, {}, kNow).at("usage"));
}

}  // namespace
}  // namespace tuvo::server
