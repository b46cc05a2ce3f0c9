#include "usage.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accounts.hpp"
#include "api_error.hpp"
#include "plans.hpp"
#include "sqlite.hpp"

namespace tuvo::server {

bool operator==(const UsageCounts& a, const UsageCounts& b) {
    return a.used == b.used && a.rate_limited == b.rate_limited && a.use_limited == b.use_limited;
}

void PrintTo(const UsageCounts& counts, std::ostream* out) {
    *out << "{used " << counts.used << ", rate_limited " << counts.rate_limited << ", use_limited "
         << counts.use_limited << "}";
}

namespace {

// A service database in a throwaway directory with one io.trial account (10 calls a second).
class UsageTest : public ::testing::Test {
  protected:
    UsageTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tuvo-usage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        directory_ = pattern;
        database_.emplace(directory_ + "/service.db");
        account_.plan = FindPlan(kTrialPlan);
        account_.id = InsertAccount(*database_->Connect(), account_, "hash");
    }
    ~UsageTest() override {
        database_.reset();
        std::filesystem::remove_all(directory_);
    }

    // The status of one call: 200 when admitted.
    int Call(UsageMeter& meter, std::int64_t now) {
        try {
            meter.Admit(*database_->Connect(), account_, now);
            return 200;
        } catch (const ApiError& error) {
            return error.Status();
        }
    }

    // What the database holds for the account, all days together.
    UsageCounts Stored() {
        auto db = database_->Connect();
        Rows rows = db->Query(
            "SELECT COALESCE(SUM(used), 0), COALESCE(SUM(rate_limited), 0), "
            "COALESCE(SUM(use_limited), 0) FROM usage WHERE company_id = ?",
            account_.id);
        rows.Next();
        return {rows.Int(0), rows.Int(1), rows.Int(2)};
    }

    std::string directory_;
    std::optional<Database> database_;
    Account account_{.company = "acme",
                     .email = "acme@example.test",
                     .user_name = "Acme",
                     .trial_ends = 4'102'444'800};  // 2100
};

// 1,700,000,000 is 2023-11-14T22:13:20Z.
constexpr std::int64_t kSecond = 1'700'000'000;

TEST_F(UsageTest, ACallStampedWithAnEarlierSecondCountsInTheCurrentWindow) {
    UsageMeter meter(*database_);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(200, Call(meter, kSecond - 1));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(200, Call(meter, kSecond));
    const struct {
        std::int64_t now;
        int status;
    } steps[] = {{kSecond - 1, 429}, {kSecond, 429}, {kSecond - 1, 429}, {kSecond + 1, 200}};
    for (const auto& [now, status] : steps) EXPECT_EQ(status, Call(meter, now)) << now;
    EXPECT_EQ((UsageCounts{21, 3, 0}), meter.Day(*database_->Connect(), account_.id, kSecond));
}

// Counts are read from what is stored and what is still in memory, without a write: a status
// reply is served while the database cannot be written, and counts each call once before and
// after the counts are stored.
TEST_F(UsageTest, CountsAreReadOnceWhileTheDatabaseCannotBeWritten) {
    UsageMeter meter(*database_);
    const std::int64_t now = std::time(nullptr);
    std::optional<WriteTransaction> blocker;
    auto writer = database_->Connect();
    blocker.emplace(*writer);  // the meter's writes wait behind it

    for (int i = 0; i < 12; ++i) Call(meter, now);
    const UsageCounts expected{10, 2, 0};
    auto reading = std::async(std::launch::async, [&] {
        return std::pair(meter.Day(*database_->Connect(), account_.id, now),
                         meter.Month(*database_->Connect(), account_.id, now));
    });
    ASSERT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(1)));
    EXPECT_EQ(std::pair(expected, expected), reading.get());

    EXPECT_EQ((UsageCounts{}), Stored());

    blocker.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(Stored() == expected) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(expected, Stored());
    EXPECT_EQ(expected, meter.Day(*database_->Connect(), account_.id, now));
    EXPECT_EQ(expected, meter.Month(*database_->Connect(), account_.id, now));
}

}  // namespace
}  // namespace tuvo::server
