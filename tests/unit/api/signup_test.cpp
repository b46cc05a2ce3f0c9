/*
 * Checks the two signup calls, which share one result struct: the code check fills in Email and
 * Name, the signup fills in Jwt. Each test scripts a reply, makes the call and compares the
 * fields. Failures come back in Success and Message and do not end the run.
 */
#include "api/signup.hpp"

#include "support/seams_fixture.hpp"

namespace tuvo::testing {
namespace {

using SignupCallTest = SeamsTest;

TEST_F(SignupCallTest, TheCodeIsOneEncodedPathSegment) {
    // Slashes, the blank and the ? are encoded, so the code can neither climb to another path nor
    // start a query.
    transport_.Reply("GET", "/v1/account/signup_code/a%2F..%2Fb%20c%3Fd", 200,
                     R"({"user":{"email":"a@b.c","name":"Ann"}})");

    const SignupRequestStruct check = Signup_Code_Check("a/../b c?d");

    EXPECT_TRUE(check.Success);
    EXPECT_EQ(check.Email, "a@b.c");
    EXPECT_EQ(check.Name, "Ann");
    EXPECT_EQ(check.Jwt, "");
    EXPECT_EQ(check.Message, "");
}

TEST_F(SignupCallTest, FailuresAndIncompleteRepliesComeBackAsFailures) {
    struct Case {
        std::string reply;
        int status;
        std::string message;
    };
    // The second case has status 200 and is a failure all the same, because user.email is missing.
    const Case codeChecks[] = {
        {R"({"error":"invalid_code"})", 404, "invalid_code"},
        {R"({"user":{"name":"Ann"}})", 200, "Bad API response: missing user.email"},
    };
    for (const Case& c : codeChecks) {
        SCOPED_TRACE(c.reply);
        transport_.Reply("GET", "/v1/account/signup_code/x", c.status, c.reply);
        const SignupRequestStruct check = Signup_Code_Check("x");
        EXPECT_FALSE(check.Success);
        EXPECT_EQ(check.Message, c.message);
        // Joined, the three are empty only if each one is, so the name Ann from the incomplete
        // reply must not leak into a failed result.
        EXPECT_EQ(check.Email + check.Name + check.Jwt, "");
    }

    // Here too a reply with status 200 fails when the member the caller needs, jwt, is missing.
    const Case signups[] = {
        {R"({"error":"username_taken"})", 400, "username_taken"},
        {R"({"company":"acme"})", 200, "Bad API response: missing jwt"},
    };
    for (const Case& c : signups) {
        SCOPED_TRACE(c.reply);
        transport_.Reply("POST", "/v1/account/signup", c.status, c.reply);
        const SignupRequestStruct signup = Signup("x", "acme", "pw");
        EXPECT_FALSE(signup.Success);
        EXPECT_EQ(signup.Message, c.message);
        EXPECT_EQ(signup.Email + signup.Name + signup.Jwt, "");
    }
}

TEST_F(SignupCallTest, SignupSendsAllThreeMembersEvenWhenEmpty) {
    transport_.Reply("POST", "/v1/account/signup", 200, R"({"jwt":"t0k"})");

    const SignupRequestStruct signup = Signup("", "", "");

    EXPECT_TRUE(signup.Success);
    EXPECT_EQ(signup.Jwt, "t0k");
    EXPECT_EQ(signup.Email + signup.Name, "");
    // Empty values are sent as members, not left out. The whole text is compared, so the order of
    // the members counts too.
    EXPECT_EQ(transport_.Requests().at(0).body, R"({"code":"","company":"","password":""})");
}

}  // namespace
}  // namespace tuvo::testing
