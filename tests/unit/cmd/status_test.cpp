/*
 * Compares the account report, character for character, with text put together from shared
 * sections. The tests before the last two start from the same trial account, change the fields
 * under test and call AccountStatusReport directly, so a difference points to the formatting. The
 * last two run the command itself, which adds the request, the reading of the JSON reply and the
 * error path. A change to a shared section or to the trial account therefore affects many tests at
 * once.
 */
#include "cmd/status.hpp"

#include <cstdint>
#include <limits>

#include "cmd/status_sections.hpp"

namespace tuvo::testing {
namespace {

// Shares are cut to whole percents: 2 of 3 projects is 66 and 1234 of 10000 hits is 12. Exactly
// three days left is expected to read "2 days from now".
TEST_F(StatusTest, TrialAccountReport) {
    EXPECT_EQ(AccountStatusReport(TrialAccount()),
              accountSection + subscriptionTitle + trialLines +
                  Limits("Projects: 3 66% used", "API Hits: 10000 12% used") + usageSection + "\n");
}

TEST_F(StatusTest, OnlyTheExactTrialTypeShowsTheTrialLines) {
    // Other case, a trailing blank and an empty type all count as not being a trial. The section's
    // title stays, with nothing under it.
    for (const char* type : {"io.pro", "IO.TRIAL", "io.trial ", ""}) {
        SCOPED_TRACE(type);
        AccountStatusStruct status = TrialAccount();
        status.Subscription.Type = type;
        EXPECT_EQ(AccountStatusReport(status),
                  accountSection + subscriptionTitle +
                      Limits("Projects: 3 66% used", "API Hits: 10000 12% used") + usageSection +
                      "\n");
    }
}

TEST_F(StatusTest, TrialWithNothingLeftExpiresNow) {
    AccountStatusStruct status = TrialAccount();
    // Zero seconds left is still a trial, so the status and upgrade lines remain and only the
    // remaining time changes.
    status.Subscription.TrialLeft = 0;
    EXPECT_EQ(AccountStatusReport(status),
              accountSection + subscriptionTitle +
                  "Status:      Trial\nExpires in:  now\n\nVisit https://app.tuvo.io to upgrade\n" +
                  Limits("Projects: 3 66% used", "API Hits: 10000 12% used") + usageSection + "\n");
}

TEST_F(StatusTest, MonthlyOveragesAddAWarningSection) {
    struct Case {
        std::int64_t useLimited;
        std::int64_t rateLimited;
        std::string overages;
    };
    // Each line depends on its own count and appears only above zero; negative counts are treated
    // like none. The title appears once, as soon as either line does. The account also has
    // overages for today, so the first two cases show that these do not open the section.
    const Case cases[] = {
        {0, 0, ""},
        {-5, -4, ""},
        {0, 4, overagesTitle + "RATE LIMITED REQUESTS: 4\n"},
        {5, 0, overagesTitle + "REQUESTS OVER LIMIT:   5\n"},
        {5, 4, overagesTitle + "REQUESTS OVER LIMIT:   5\nRATE LIMITED REQUESTS: 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overages);
        AccountStatusStruct status = TrialAccount();
        status.Subscription.Type = "io.pro";
        status.Usage.ThisMonth.UseLimited = c.useLimited;
        status.Usage.ThisMonth.RateLimited = c.rateLimited;
        EXPECT_EQ(AccountStatusReport(status),
                  accountSection + subscriptionTitle +
                      Limits("Projects: 3 66% used", "API Hits: 10000 12% used") + usageSection +
                      c.overages + "\n");
    }
}

TEST_F(StatusTest, SharesOfEachLimitRoundTowardZero) {
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t count;
        std::int64_t limit;
        std::string shown;  // after "Projects: "
    };
    // The share is count * 100 / limit with the fraction dropped: 7 of 1000 is 0.7 and shows 0,
    // and -7 of 3 is -233.3 and shows -233, not -234. The largest count times 100 does not fit in
    // 64 bits, and neither does the smallest divided by -1, so plain 64-bit arithmetic would fail
    // these rows. With a limit of 0 the limit stands alone, without a division.
    const Case cases[] = {
        {3, 10, "10 30% used"},
        {10, 10, "10 100% used"},
        {0, 10, "10 0% used"},
        {7, 1000, "1000 0% used"},
        {12, 10, "10 120% used"},
        {3, -1, "-1 -300% used"},
        {-7, 3, "3 -233% used"},
        {5, 0, "0"},  // no share of a limit of 0
        {int64Max, 1, "1 922337203685477580700% used"},
        {int64Min, -1, "-1 922337203685477580800% used"},
        {int64Max, int64Max, "9223372036854775807 100% used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        AccountStatusStruct status = TrialAccount();
        status.Subscription.Type = "io.pro";
        // The same pair feeds the project limit and the monthly limit, so one expected text checks
        // both lines.
        status.ProjectCount = c.count;
        status.Limits.Projects = c.limit;
        status.Usage.ThisMonth.Used = c.count;
        status.Limits.Monthly = c.limit;
        // The usage section is written out here because the month's count changes with each case.
        EXPECT_EQ(AccountStatusReport(status),
                  accountSection + subscriptionTitle +
                      Limits("Projects: " + c.shown, "API Hits: " + c.shown) +
                      "\n====================== CURRENT USAGE =======================\n\n"
                      "API usage month: " +
                      std::to_string(c.count) + "\nAPI usage today: 56\n\n");
    }
}

TEST_F(StatusTest, ServiceTextsCannotDriveTheTerminal) {
    AccountStatusStruct status = TrialAccount();
    status.Subscription.Type = "io.pro";
    // Control bytes show as a caret and the character 0x40 higher: 0x1B becomes "^[" and 0x07
    // becomes "^G". The line feed in the email is treated the same way, so the address stays on
    // its row. The byte 0xFF is not valid UTF-8 and becomes U+FFFD.
    status.Account.Company = "acme\x1b]0;owned\x07";
    status.Account.Email = "a\r\nb\xff";
    EXPECT_EQ(AccountStatusReport(status),
              "\n"
              "======================= ACCOUNT INFO =======================\n"
              "\n"
              "Company:   acme^[]0;owned^G\n"
              "Email:     a^M^Jb\xEF\xBF\xBD\n"
              "Signed up: Mon Mar  5 09:04:05 UTC 2018\n" +
                  subscriptionTitle + Limits("Projects: 3 66% used", "API Hits: 10000 12% used") +
                  usageSection + "\n");
}

TEST_F(StatusTest, CommandPrintsTheReportAfterTheRequest) {
    // The values match the trial account, 259200 seconds being its three days, so the shared
    // sections apply. Counts left out of the reply add no line: "use_limited" is absent and only
    // the rate-limited line appears.
    transport_.Reply("GET", "/v1/acme/status", 200, R"({
        "account": {"company": "acme", "email": "ops@acme.test", "signed_up": 1520240645},
        "subscription": {"type": "io.trial", "trial_left": 259200, "level": 1},
        "limits": {"projects": 3, "monthly": 10000, "rate": 10},
        "usage": {"today": {"used": 56}, "this_month": {"used": 1234, "rate_limited": 4}},
        "projects": {"used": 2}})");
    EXPECT_EQ(Run(statusCmd, {"ignored", "words"}),
              magic + accountSection + subscriptionTitle + trialLines +
                  Limits("Projects: 3 66% used", "API Hits: 10000 12% used") + usageSection +
                  overagesTitle + "RATE LIMITED REQUESTS: 4\n\n");
}

TEST_F(StatusTest, FailedRequestPrintsOnlyTheError) {
    transport_.Reply("GET", "/v1/acme/status", 401, R"({"error": "invalid_signature"})");
    // The service's error text is shown as received, and no part of the report is printed.
    EXPECT_EQ(Run(statusCmd, {}), magic + "\nOops there was an error: invalid_signature\n\n");
}

}  // namespace
}  // namespace tuvo::testing
