/*
 * Checks the account operations against canned replies: what they send, how they turn JSON into
 * structs, and how they fail. Account_Status ends the process on a failure, which shows as an
 * ExitRequest after the error text is printed. Account_Login and Account_Password_Reset return
 * instead, with Success false and the reason in Message, so their tests read the result and catch
 * nothing.
 */
#include "api/account.hpp"

#include <cstdint>
#include <limits>

#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using AccountTest = SeamsTest;

// The limits that numbers too large or too small for 64 bits are expected to stop at, since a
// plain cast of such a double is undefined in C++.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Fractions are cut toward zero, so 912.7 gives 912 and -3.5 gives -3, not -4. 1.5e2 is read as
// 150, and 1e300 and -1e300 end at the largest and smallest 64-bit values.
TEST_F(AccountTest, StatusConvertsEverySubRecordTruncatingNumbers) {
    transport_.Reply("GET", "/v1/acme/status", 200, R"({
        "account": {"company": "acme", "email": "ops@acme.test", "signed_up": 912.7},
        "subscription": {"type": "io.trial", "trial_left": 1.5e2, "level": 2},
        "limits": {"projects": 3, "monthly": 10000, "rate": 10},
        "usage": {"today": {"used": -3.5, "rate_limited": 1, "use_limited": 2},
                  "this_month": {"used": 1e300, "rate_limited": -1e300, "use_limited": 4}},
        "projects": {"used": 2}})");
    AccountStatusStruct status = Account_Status();

    EXPECT_EQ(status.Account.Company, "acme");
    EXPECT_EQ(status.Account.Email, "ops@acme.test");
    EXPECT_EQ(status.Account.SignedUp, 912);
    EXPECT_EQ(status.Subscription.Type, "io.trial");
    EXPECT_EQ(status.Subscription.TrialLeft, 150);
    EXPECT_EQ(status.Subscription.Level, 2);
    EXPECT_EQ(status.Limits.Projects, 3);
    EXPECT_EQ(status.Limits.Monthly, 10000);
    EXPECT_EQ(status.Limits.Rate, 10);
    EXPECT_EQ(status.Usage.Today.Used, -3);
    EXPECT_EQ(status.Usage.Today.RateLimited, 1);
    EXPECT_EQ(status.Usage.Today.UseLimited, 2);
    EXPECT_EQ(status.Usage.ThisMonth.Used, int64Max);
    EXPECT_EQ(status.Usage.ThisMonth.RateLimited, int64Min);
    EXPECT_EQ(status.Usage.ThisMonth.UseLimited, 4);
    EXPECT_EQ(status.ProjectCount, 2);
    EXPECT_EQ(SentBody(), "<none>");
}

// Covers both ways a number can be absent: trial_left and today's use_limited are null, while
// level, both rate_limited counts and this month's use_limited are left out.
TEST_F(AccountTest, StatusOptionalMembersMissingOrNullGiveZero) {
    transport_.Reply("GET", "/v1/acme/status", 200, R"({
        "account": {"company": "acme", "email": "e", "signed_up": 1},
        "subscription": {"type": "io.pro", "trial_left": null},
        "limits": {"projects": 50, "monthly": 1000000, "rate": 100},
        "usage": {"today": {"used": 0, "use_limited": null}, "this_month": {"used": 5}},
        "projects": {"used": 0}})");
    AccountStatusStruct status = Account_Status();

    EXPECT_EQ(status.Subscription.TrialLeft, 0);
    EXPECT_EQ(status.Subscription.Level, 0);
    EXPECT_EQ(status.Usage.Today.RateLimited, 0);
    EXPECT_EQ(status.Usage.Today.UseLimited, 0);
    EXPECT_EQ(status.Usage.ThisMonth.RateLimited, 0);
    EXPECT_EQ(status.Usage.ThisMonth.UseLimited, 0);
}

// Each message gives the dotted path of the member at fault. Reading stops at the first problem:
// with company 7 the reply also lacks subscription, limits, usage and projects, yet just
// account.company is reported. A container of the wrong kind counts as lacking its members, so
// "limits": [1, 2] gives "missing limits.projects".
TEST_F(AccountTest, StatusWithBrokenReplyNamesTheMember) {
    const std::string good_account = R"("account": {"company": "a", "email": "e", "signed_up": 1})";
    // Leaves out trial_left, level and the limited counts, which are optional, so the cases built
    // from it fail on the account or projects part alone.
    const std::string rest = R"("subscription": {"type": "t"},
        "limits": {"projects": 1, "monthly": 1, "rate": 1},
        "usage": {"today": {"used": 0}, "this_month": {"used": 0}})";
    struct Case {
        std::string body;
        std::string message;
    };
    const Case cases[] = {
        {"{" + rest + R"(, "projects": {"used": 1}})", "missing account.company"},
        {"{" + good_account + "," + rest + "}", "missing projects.used"},
        {"{" + good_account + "," + rest + R"(, "projects": {"used": "NaN"}})",
         "projects.used is not a number"},
        {R"({"account": {"company": 7, "email": "e", "signed_up": 1}})",
         "account.company is not a text"},
        {"{" + good_account + R"(, "subscription": {"type": "t", "trial_left": "soon"}})",
         "subscription.trial_left is not a number"},
        {"{" + good_account + R"(, "subscription": {"type": "t"}, "limits": [1, 2]})",
         "missing limits.projects"},
        {"{" + good_account + R"(, "subscription": {"type": "t"},
             "limits": {"projects": 1, "monthly": 1, "rate": 1}, "usage": {"today": {"used": 0}}})",
         "missing usage.this_month.used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new capture for each case, so that the comparison below sees the text of this case
        // alone.
        CapturedOutput output;
        transport_.Reply("GET", "/v1/acme/status", 200, c.body);
        try {
            Account_Status();
            // Reached just when no ExitRequest was thrown; without it a call that returned would
            // be noticed only through the missing error text.
            ADD_FAILURE() << "returned";
        } catch (const ExitRequest& exit) {
            // The process ends with status 0 even though the operation failed.
            EXPECT_EQ(exit.status, 0);
        }
        EXPECT_EQ(output.Out(),
                  magic + "\nOops there was an error: Bad API response: " + c.message + "\n\n");
    }
}

TEST_F(AccountTest, FailedStatusEndsWithTheServiceMessage) {
    transport_.Reply("GET", "/v1/acme/status", 401, R"({"error": "invalid_signature"})");
    EXPECT_EQ(Dies([] { Account_Status(); }),
              magic + "\nOops there was an error: invalid_signature\n\n");
}

// The slash, question mark and number sign of the company are encoded, so they can't start a new
// segment, a query or a fragment. The text from Dies is not compared here.
TEST_F(AccountTest, CompanyIsOneEncodedPathSegment) {
    config_.Override("company", "x/settings?a#b");
    transport_.Reply("GET", "/v1/x%2Fsettings%3Fa%23b/status", 500, "");
    Dies([] { Account_Status(); });
}

// The login keeps its capitals, and an empty password is still sent as a member of the body.
TEST_F(AccountTest, LoginSendsLoginAndPasswordAndReadsTheToken) {
    transport_.Reply("POST", "/v1/account/login", 200, R"({"jwt": "t.o.k", "company": "acme"})");
    AuthStruct auth = Account_Login("Ops@Acme.test", "");

    EXPECT_EQ(SentBody(), R"({"login":"Ops@Acme.test","password":""})");
    EXPECT_TRUE(auth.Success);
    EXPECT_EQ(auth.Message, "");
    EXPECT_EQ(auth.Jwt, "t.o.k");
    EXPECT_EQ(auth.Company, "acme");
    EXPECT_EQ(output_.Out(), magic);
}

// A 200 reply can fail too, when jwt or company is missing, null or not a text. Nothing is half
// filled: in the third case the reply does hold the jwt "t", but Jwt comes back empty because
// company is null.
TEST_F(AccountTest, LoginHandsEveryFailureBack) {
    struct Case {
        int status;
        std::string body;
        std::string message;
    };
    const Case cases[] = {
        {401, R"({"error": "bad password"})", "bad password"},
        {200, R"({"company": "acme"})", "Bad API response: missing jwt"},
        {200, R"({"jwt": "t", "company": null})", "Bad API response: missing company"},
        {200, R"({"jwt": true, "company": "acme"})", "Bad API response: jwt is not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        transport_.Reply("POST", "/v1/account/login", c.status, c.body);
        AuthStruct auth = Account_Login("acme", "pw");
        EXPECT_FALSE(auth.Success);
        EXPECT_EQ(auth.Message, c.message);
        EXPECT_EQ(auth.Jwt, "");
        EXPECT_EQ(auth.Company, "");
    }
}

// The blanks around the user and its capitals must reach the service untouched.
TEST_F(AccountTest, PasswordResetSendsTheUserAsTypedAndHandsTheResultBack) {
    transport_.Reply("POST", "/v1/account/reset", 404, R"({"error": "no such user"})");
    ApiResult result = Account_Password_Reset(" Ops@Acme.test ");

    EXPECT_EQ(SentBody(), R"({"user":" Ops@Acme.test "})");
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Message, "no such user");
}

}  // namespace
}  // namespace tuvo::testing
