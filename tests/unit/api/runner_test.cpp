/*
 * Drives the calls that commands use for API requests, from the stored settings to the request
 * sent and the console text. Each test scripts a reply on the fixture's transport, makes the call
 * and compares the result, the recorded request or the captured output. The progress indicator
 * draws while a request is under way and clears its line before the call returns or ends the run.
 * Failures come back to the caller, except for an expired trial, which throws ExitRequest.
 */
#include <gtest/gtest.h>

#include <functional>

#include "api/request.hpp"
#include "api/runner_fixture.hpp"
#include "build_facts/endpoint.hpp"
#include "platform/core/exit.hpp"
#include "presentation/output.hpp"

namespace tuvo {
namespace {

using testing::CredentialHeaders;
using Headers = testing::HeaderList;

const std::string kPrefix = "Performing magic ";
const Headers& kSigned = testing::kSignedHeaders;

class RequestRunner : public testing::RunnerTest {
  protected:
    // Sets the token as well as the key pair, so a test expecting only signed headers also shows
    // that the key wins over the token.
    void ConfigureAll() {
        store.Override("token", "tok");
        store.Override("key", "AK0000000001");
        store.Override("secret", "s3cret-key");
    }
};

TEST_F(RequestRunner, EachEntrySendsItsMethodBodyAndCredentials) {
    ConfigureAll();
    JsonTree description = JsonTree::NewObject();
    description.Set("description", "ci <bot>");
    const struct {
        const char* name;
        std::function<ApiResult()> call;
        std::string method;
        std::string target;
        std::optional<std::string> body;
        Headers credentials;
    } cases[] = {
        {"DoGet", [] { return DoGet("/acme/keys"); }, "GET", "/v1/acme/keys", std::nullopt,
         kSigned},
        {"DoGetAnon",
         [] { return DoGetAnon("/settings_describe"); },
         "GET",
         "/v1/settings_describe",
         std::nullopt,
         {}},
        {"DoDelete", [] { return DoDelete("/acme/keys/AK2"); }, "DELETE", "/v1/acme/keys/AK2",
         std::nullopt, kSigned},
        {"DoPostBody", [&] { return DoPostBody("/acme/keys", description); }, "POST",
         "/v1/acme/keys", R"({"description":"ci \u003cbot\u003e"})", kSigned},
        {"DoPostBody empty", [] { return DoPostBody("/acme/projects/p1", JsonTree::NewObject()); },
         "POST", "/v1/acme/projects/p1", "", kSigned},
        {"DoPutBody", [&] { return DoPutBody("/acme/projects/p1/settings", description); }, "PUT",
         "/v1/acme/projects/p1/settings", R"({"description":"ci \u003cbot\u003e"})", kSigned},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& call = cases[i];
        transport.Reply(call.method, call.target, 200, R"({"ok":"yes"})");
        const ApiResult result = call.call();
        EXPECT_TRUE(result.Success) << call.name;
        EXPECT_EQ("yes", result.Data.Lookup({"ok"}).Text()) << call.name;
        // The transport records across all cases, so case i must bring the count to i + 1; a call
        // that sent twice or not at all stops the test here.
        ASSERT_EQ(i + 1, transport.Requests().size());
        const HttpRequest sent = transport.Requests().back();
        // Compares optionals: GET and DELETE must have no body, which differs from the empty body
        // of a POST with an empty object.
        EXPECT_EQ(call.body, sent.body) << call.name;
        // DoGetAnon must send no credentials although all of them are configured.
        EXPECT_EQ(call.credentials, CredentialHeaders(sent)) << call.name;
    }
}

TEST_F(RequestRunner, WithoutAKeyTheTokenGoesOutAndWithNeitherNothing) {
    transport.Reply("GET", "/v1/acme/status", 401, R"({"error":"missing_credentials"})");
    EXPECT_EQ("missing_credentials", DoGet("/acme/status").Message);
    EXPECT_EQ(Headers{}, CredentialHeaders(transport.Requests().back()));

    // Settings are read at each call, so the token set here shows up in the next request.
    store.Override("token", "tok");
    transport.Reply("GET", "/v1/acme/status", 200, "{}");
    EXPECT_TRUE(DoGet("/acme/status").Success);
    EXPECT_EQ((Headers{{"x-tuvo-token", "tok"}}), CredentialHeaders(transport.Requests().back()));
}

TEST_F(RequestRunner, QuickRequestShowsTheFirstFrameThenBlanksTheLine) {
    transport.Reply("GET", "/v1/acme/keys", 500, "<html></html>");
    // Measures real time: the fixture's FixedClock replaces only the program's own Clock.
    const auto started = std::chrono::steady_clock::now();
    const ApiResult result = DoGet("/acme/keys");
    const auto elapsed = std::chrono::steady_clock::now() - started;

    // The message names the path as the caller gave it, without the /v1 of the target.
    EXPECT_EQ("Bad API response for /acme/keys", result.Message);
    // One frame takes 17 characters of prefix, 12 of bar and a blank, 30 in all, so 42 blanks
    // cover it.
    EXPECT_EQ(testing::IndicatorTranscript(kPrefix, 1, 42), output.Out());
    EXPECT_LT(elapsed, std::chrono::milliseconds(150)) << "stopping waited for a frame interval";
}

TEST_F(RequestRunner, SlowRequestShowsTheFramesInTurn) {
    // Wraps the fixture's transport, so the scripted reply below still answers, 700 ms late.
    testing::SlowTransport slow(transport, std::chrono::milliseconds(700));
    ScopedOverride<HttpTransport> useSlow(slow);
    transport.Reply("GET", "/v1/acme/keys", 200, "{}");
    EXPECT_TRUE(DoGet("/acme/keys").Success);

    // The number of frames depends on thread timing, so only a range is fixed. The transcript is
    // then rebuilt from the counted number, which still pins the order of the frames and the
    // clearing. Counting works because the prefix has no ( of its own.
    const int frames = testing::FramesShown(output.Out());
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 5);
    EXPECT_EQ(testing::IndicatorTranscript(kPrefix, frames, 42), output.Out());
}

TEST_F(RequestRunner, ExpiredTrialEndsTheRunWithTheUpgradeMessage) {
    ConfigureAll();
    transport.Reply("GET", "/v1/acme/status", 403, R"({"error":"Trial expired"})");
    try {
        DoGet("/acme/status");
        // Reached only if DoGet returns; the run must end by exception, and with status 0.
        ADD_FAILURE() << "the run went on";
    } catch (const ExitRequest& exit) {
        EXPECT_EQ(0, exit.status);
    }
    // The indicator's line is cleared before the message, so the two do not mix.
    EXPECT_EQ(testing::IndicatorTranscript(kPrefix, 1, 42) +
                  ErrorText("Your trial has expired. Visit " + std::string(account_app_url) +
                            " to upgrade your account."),
              output.Out());
}

TEST_F(RequestRunner, OtherFailuresComeBackUnprinted) {
    // Only the exact text "Trial expired" ends the run; another letter case or a final dot makes
    // it an ordinary failure.
    for (const char* message : {"trial expired", "Trial expired.", "rate_limited"}) {
        transport.Reply("GET", "/v1/acme/status", 403,
                        std::string(R"({"error":")") + message + R"("})");
        const ApiResult result = DoGet("/acme/status");
        EXPECT_FALSE(result.Success);
        EXPECT_EQ(message, result.Message);
    }
    transport.FailToConnect("GET", "/v1/acme/status");
    EXPECT_EQ("Couldn't connect to the API", DoGet("/acme/status").Message);

    // Three refusals and one failed connection leave four indicator transcripts and no error text:
    // printing is left to the caller.
    std::string fourCalls;
    for (int i = 0; i < 4; ++i) fourCalls += testing::IndicatorTranscript(kPrefix, 1, 42);
    EXPECT_EQ(fourCalls, output.Out());
}

}  // namespace
}  // namespace tuvo
