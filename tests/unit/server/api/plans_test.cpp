/*
 * Checks the plans FindPlan knows and how their limits take effect. The fixture runs the API's
 * handlers directly on a scratch service at a fixed time, creating projects and keys up to the
 * limit, one beyond it, and again after a deletion. Trial expiry is tested through the usage
 * object's Admit, and the status reply is compared as a whole JSON document.
 */
#include "server/store/plans.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/api/handlers.hpp"
#include "server/service_fixture.hpp"
#include "server/store/api_error.hpp"

namespace tuvo::server {
namespace {

using nlohmann::json;
using tuvo::testing::kNow;

// Puts the plan's fields into one string, so that a single comparison covers them and a null plan
// reads "none".
std::string Describe(const Plan* plan) {
    if (plan == nullptr) return "none";
    return std::string(plan->name) + ": level " + std::to_string(plan->level) + ", " +
           std::to_string(plan->projects) + " projects, " + std::to_string(plan->keys) + " keys, " +
           std::to_string(plan->monthly) + " a month, " + std::to_string(plan->rate) + " a second" +
           (plan->has_trial ? ", trial" : "");
}

TEST(FindPlan, KnowsTheTrialAndProPlansByTheirExactNames) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"io.trial", "io.trial: level 1, 3 projects, 50 keys, 10000 a month, 10 a second, trial"},
        {"io.pro", "io.pro: level 2, 50 projects, 500 keys, 1000000 a month, 100 a second"},
        {"IO.PRO", "none"},
        {"io.pro ", "none"},
        {"pro", "none"},
        {"", "none"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(expected, Describe(FindPlan(name))) << '"' << name << '"';
    }
    // Compares pointers, not fields: both names have to lead to the same Plan object.
    EXPECT_EQ(FindPlan(kTrialPlan), FindPlan("io.trial"));
}

// Gives each test a service of its own. Project and Key fill in the route parameters a router
// would have taken from the path, run the given handler and return its outcome as text, so that
// creating and deleting share one helper.
class PlanLimitsTest : public ::testing::Test {
  protected:
    // "ok", or the refusal's status and text.
    template <typename Action>
    static std::string Outcome(Action action) {
        // Only ApiError counts as a refusal; another exception leaves the helper and fails the
        // test.
        try {
            action();
            return "ok";
        } catch (const ApiError& error) {
            return std::to_string(error.Status()) + " " + error.what();
        }
    }

    std::string Project(Handler handler, const Account& account, const std::string& name) {
        RouteParams params;
        params.Add("company", account.company);
        params.Add("project", name);
        return Outcome([&] { service_.Run(handler, account, params, kNow); });
    }

    // The default empty key is for HandleCreateKey, whose callers here name none; HandleDeleteKey
    // is given the key to remove.
    std::string Key(Handler handler, const Account& account, const std::string& key = {}) {
        RouteParams params;
        params.Add("company", account.company);
        params.Add("key", key);
        return Outcome([&] { service_.Run(handler, account, params, kNow); });
    }

    // Runs the list handler outside Outcome, so a refusal fails the test instead of being returned
    // as text.
    json ListKeys(const Account& account) {
        RouteParams params;
        params.Add("company", account.company);
        return service_.Run(HandleListKeys, account, params, kNow).at("keys");
    }

    tuvo::testing::ScratchService service_;
};

// On the trial plan, p1 to p3 fill the limit of 3 and "one-more" is refused. Deleting p1 leaves 2,
// "one-more" makes it 3 again, and p1 can't come back. So a deletion frees one place and no more,
// and a refused attempt takes none.
TEST_F(PlanLimitsTest, ProjectsStopAtThePlansLimitUntilOneIsDeleted) {
    const struct {
        const char* company;
        const char* plan;
        int limit;
        const char* refusal;
    } cases[] = {
        {"on-trial", "io.trial", 3,
         "403 Project limit reached: the io.trial plan allows 3 projects"},
        {"on-pro", "io.pro", 50, "403 Project limit reached: the io.pro plan allows 50 projects"},
    };
    for (const auto& [company, plan, limit, refusal] : cases) {
        // Both accounts live in the same service, and the second still gets its full 50 projects
        // after the first has filled its 3, so projects are counted by account.
        const Account account = service_.AddAccount(company, plan);
        for (int i = 1; i <= limit; ++i) {
            ASSERT_EQ("ok", Project(HandleCreateProject, account, "p" + std::to_string(i))) << plan;
        }
        EXPECT_EQ(refusal, Project(HandleCreateProject, account, "one-more")) << plan;
        EXPECT_EQ("ok", Project(HandleDeleteProject, account, "p1")) << plan;
        EXPECT_EQ("ok", Project(HandleCreateProject, account, "one-more")) << plan;
        EXPECT_EQ(refusal, Project(HandleCreateProject, account, "p1")) << plan;
    }
}

TEST_F(PlanLimitsTest, KeysStopAtThePlansBoundUntilOneIsDeleted) {
    const struct {
        const char* company;
        const char* plan;
        std::size_t bound;
        const char* refusal;
    } cases[] = {
        {"on-trial", "io.trial", 50,
         "403 Key limit reached: the io.trial plan allows 50 API keys; delete one to create "
         "another"},
        {"on-pro", "io.pro", 500,
         "403 Key limit reached: the io.pro plan allows 500 API keys; delete one to create "
         "another"},
    };
    for (const auto& [company, plan, bound, refusal] : cases) {
        const Account account = service_.AddAccount(company, plan);
        // This key is stored without the handler and still counts towards the bound, so the loop
        // starts at 2: on the trial plan the handler creates 49 keys to reach 50.
        service_.AddKey(account, std::string(company) + "-first", "secret");
        for (std::size_t i = 2; i <= bound; ++i) ASSERT_EQ("ok", Key(HandleCreateKey, account));
        EXPECT_EQ(refusal, Key(HandleCreateKey, account)) << plan;
        const json keys = ListKeys(account);
        // The listing has to show as many keys as the bound, the directly stored one included.
        // Stopping here on a mismatch also keeps back() from being called on an empty list.
        ASSERT_EQ(bound, keys.size()) << plan;
        EXPECT_EQ("ok", Key(HandleDeleteKey, account, keys.back().at("key"))) << plan;
        EXPECT_EQ("ok", Key(HandleCreateKey, account)) << plan;
        EXPECT_EQ(refusal, Key(HandleCreateKey, account)) << plan;
    }
}

// trial_ends is the first second that is refused: a call at kNow passes if the trial ends at kNow
// + 1 but not if it ends at kNow. The pro plan passes even with an end a day in the past.
TEST_F(PlanLimitsTest, ATrialRefusesEveryCallFromTheSecondItEnds) {
    const struct {
        const char* plan;
        std::int64_t trial_ends;
        const char* expected;
    } cases[] = {
        {"io.trial", kNow + 1, "ok"},
        {"io.trial", kNow, "403 Trial expired"},
        {"io.trial", kNow - 86400, "403 Trial expired"},
        {"io.pro", kNow - 86400, "ok"},
    };
    int index = 0;
    for (const auto& [plan, trial_ends, expected] : cases) {
        // The index gives each case a company name of its own, as two cases share neither account
        // nor trial end.
        const Account account =
            service_.AddAccount("company" + std::to_string(++index), plan, trial_ends);
        EXPECT_EQ(expected, Outcome([&] {
                      // The connection is a temporary that lives until the end of the full
                      // expression, and so for the whole call to Admit.
                      service_.Context().usage.Admit(*service_.Get().Connect(), account, kNow);
                  }))
            << plan << " ending at " << trial_ends;
    }
}

// The status is asked for 3600 seconds after kNow. The 1206000 seconds left and those 3600 make
// 1209600, which is 14 days; the pro account shows 0 instead. Usage stays at zero although a
// handler has run before, as running one through the fixture doesn't count as a call.
TEST_F(PlanLimitsTest, StatusShowsThePlanItsLimitsAndTheTrialLeft) {
    const struct {
        const char* company;
        const char* plan;
        const char* expected;
    } cases[] = {
        {"on-trial", "io.trial", R"({
            "account": {"company": "on-trial", "email": "on-trial@example.com",
                        "signed_up": 1700000000},
            "subscription": {"type": "io.trial", "trial_left": 1206000, "level": 1},
            "limits": {"projects": 3, "monthly": 10000, "rate": 10},
            "usage": {"today": {"used": 0, "rate_limited": 0, "use_limited": 0},
                      "this_month": {"used": 0, "rate_limited": 0, "use_limited": 0}},
            "projects": {"used": 1}})"},
        {"on-pro", "io.pro", R"({
            "account": {"company": "on-pro", "email": "on-pro@example.com",
                        "signed_up": 1700000000},
            "subscription": {"type": "io.pro", "trial_left": 0, "level": 2},
            "limits": {"projects": 50, "monthly": 1000000, "rate": 100},
            "usage": {"today": {"used": 0, "rate_limited": 0, "use_limited": 0},
                      "this_month": {"used": 0, "rate_limited": 0, "use_limited": 0}},
            "projects": {"used": 1}})"},
    };
    for (const auto& [company, plan, expected] : cases) {
        const Account account = service_.AddAccount(company, plan);
        ASSERT_EQ("ok", Project(HandleCreateProject, account, "web"));
        // Both sides are parsed JSON, so spacing and the order of members don't matter. The route
        // parameters are empty, as the account is handed over directly.
        EXPECT_EQ(json::parse(expected), service_.Run(HandleStatus, account, {}, kNow + 3600))
            << plan;
    }
}

}  // namespace
}  // namespace tuvo::server
