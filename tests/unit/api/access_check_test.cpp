/*
 * Runs TestConnection against canned ping replies and checks both the bool it returns and the
 * exact text it leaves on the screen. The first test gives each case its own transport and output
 * capture. The other two use the fixture's transport and look at the path and the headers that
 * were requested.
 */
#include <gtest/gtest.h>

#include "api/request.hpp"
#include "api/runner_fixture.hpp"

namespace tuvo {
namespace {

using testing::CredentialHeaders;
using Headers = testing::HeaderList;

// Compared character for character, so the trailing blanks of the first line count.
const std::string kSuccess =
    "API Authentication Success!                  \n"
    "\n"
    "It looks like you are ready to go!\n";

// An empty message still leaves "ERROR: " with its blank, as the case whose error is an object
// expects.
std::string FailureScreen(const std::string& message) {
    return "ERROR: " + message +
           "\n"
           "\n"
           "\n"
           "Check your internet connection or reconfigure your API keys\n"
           "\n";
}

std::string Screen(const std::string& report) {
    return testing::IndicatorTranscript("Checking API access ", 1, 36) + "\n" + report;
}

class AccessCheck : public testing::RunnerTest {};

TEST_F(AccessCheck, PrintsTheOutcomeOfThePing) {
    const struct {
        const char* name;
        int status;  // 0: no connection
        std::string body;
        bool accepted;
        std::string report;
    } cases[] = {
        {"accepted", 200, R"({"company":"acme"})", true, kSuccess},
        {"accepted, not JSON", 200, "<html>pong</html>", true, kSuccess},
        {"refused", 401, R"({"error":"invalid_signature"})", false,
         FailureScreen("invalid_signature")},
        {"trial expired is only reported", 403, R"({"error":"Trial expired"})", false,
         FailureScreen("Trial expired")},
        {"error not a text", 400, R"({"error":{"code":3}})", false, FailureScreen("")},
        {"escape sequences are shown, not obeyed", 401,
         R"({"error":"bad key\u001b[2J\u001b]0;owned\u0007\nnext\u009b"})", false,
         FailureScreen("bad key^[[2J^[]0;owned^G\nnextM-^[")},
        {"no connection", 0, "", false, FailureScreen("Couldn't connect to the API")},
    };
    for (const auto& [name, status, body, accepted, report] : cases) {
        testing::FakeTransport fake;
        ScopedOverride<HttpTransport> useFake(fake);
        CapturedOutput screen;
        if (status == 0) {
            fake.FailToConnect("GET", "/v1/acme/ping");
        } else {
            fake.Reply("GET", "/v1/acme/ping", status, body);
        }
        // This call has to come before screen.Out(), which reads what it printed.
        EXPECT_EQ(accepted, TestConnection("acme", "AK0000000001", "s3cret-key")) << name;
        EXPECT_EQ(Screen(report), screen.Out()) << name;
    }
}

// The dots of "a/../b" stay because its slashes become %2F, but a company that is just ".."
// becomes %2E%2E.
TEST_F(AccessCheck, CompanyIsOneSegmentOfThePingPath) {
    const struct {
        std::string company;
        std::string target;
    } cases[] = {
        {"acme", "/v1/acme/ping"},
        {"a/../b", "/v1/a%2F..%2Fb/ping"},
        {"x?y", "/v1/x%3Fy/ping"},
        {"..", "/v1/%2E%2E/ping"},
        {"my company#1", "/v1/my%20company%231/ping"},
    };
    for (const auto& [company, target] : cases) {
        transport.Reply("GET", target, 404, R"({"error":"unknown_company"})");
        EXPECT_FALSE(TestConnection(company, "AK0000000001", "s3cret-key")) << company;
    }
}

TEST_F(AccessCheck, SignsWithTheKeyUnderTestAndNeverSendsTheConfiguredToken) {
    store.Override("token", "configured-token");
    store.Override("key", "AK-configured");
    transport.Reply("GET", "/v1/acme/ping", 200, "{}");
    // Replies for one path are used in the order they were added: 200 for the first call, 401 for
    // the second.
    transport.Reply("GET", "/v1/acme/ping", 401, R"({"error":"missing_credentials"})");

    EXPECT_TRUE(TestConnection("acme", "AK0000000001", "s3cret-key"));
    // With an empty key and secret no credential header goes out; the configured key and token do
    // not step in.
    EXPECT_FALSE(TestConnection("acme", "", ""));

    const std::vector<HttpRequest> sent = transport.Requests();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(testing::kSignedHeaders, CredentialHeaders(sent[0]));
    EXPECT_EQ(Headers{}, CredentialHeaders(sent[1]));
    EXPECT_EQ(std::nullopt, sent[0].body);
}

}  // namespace
}  // namespace tuvo
