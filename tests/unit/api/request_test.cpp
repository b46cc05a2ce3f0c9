/*
 * Checks the stages of an API call one by one and then joined. BuildApiRequest turns a path, a
 * body, credentials and a time into a request without any transport, and ReduceReply folds a
 * response, or the lack of one, into an ApiResult. DoRequest runs both around the transport and
 * clock that its test replaces. PathSegment is the encoding a name needs before it may become part
 * of a path.
 */
#include "api/request.hpp"

#include <gtest/gtest.h>

#include "api/runner_fixture.hpp"
#include "build_facts/version.hpp"
#include "support/fakes.hpp"
#include "support/reply_cases.hpp"

namespace tuvo {
namespace {

using Headers = testing::HeaderList;

const ApiBase kBase{"https", "api.example.test:8443", "/v1"};
// Lies 900 ms past a full second, so dropping the fraction (1700000000) and rounding (1700000001)
// give different timestamps and signatures.
const auto kSignedAt =
    std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000900));
const std::pair<std::string, std::string> kUserAgent{"User-Agent",
                                                     "tuvo/" + std::string(kProjectVersion)};
const std::string& kSignature = testing::kIndependentSignature;

HttpRequest Build(HttpMethod method, const std::string& body, const std::string& token,
                  const std::string& key) {
    // The secret is the same in every case, so the key alone decides on signing: with an empty key
    // the secret goes unused.
    std::optional<HttpRequest> request =
        BuildApiRequest(kBase, "/acme/keys", method, body, {token, key, "s3cret-key"}, kSignedAt);
    EXPECT_TRUE(request.has_value());
    // EXPECT_TRUE does not stop the test, so a missing request becomes an empty one and the
    // caller's comparisons fail instead of reading an empty optional.
    return request.value_or(HttpRequest{});
}

TEST(BuildApiRequest, SignsWithTheKeyElseSendsTheTokenElseNothing) {
    const struct {
        const char* name;
        std::string token;
        std::string key;
        Headers headers;
    } cases[] = {
        {"key and token",
         "tok",
         "AK0000000001",
         {{"x-tuvo-key", "AK0000000001"},
          {"x-tuvo-timestamp", "1700000000"},  // the fraction of the second dropped
          {"x-tuvo-signature", kSignature},
          kUserAgent}},
        {"key only",
         "",
         "AK0000000001",
         {{"x-tuvo-key", "AK0000000001"},
          {"x-tuvo-timestamp", "1700000000"},
          {"x-tuvo-signature", kSignature},
          kUserAgent}},
        {"token only", "tok", "", {{"x-tuvo-token", "tok"}, kUserAgent}},
        {"neither", "", "", {kUserAgent}},
    };
    for (const auto& [name, token, key, headers] : cases) {
        const HttpRequest request = Build(HttpMethod::Get, "{}", token, key);
        // Compares whole lists, so the order of the headers counts, and a token sent along with
        // the signature would fail the first case.
        EXPECT_EQ(headers, request.headers) << name;
        EXPECT_EQ(HttpMethod::Get, request.method);
        EXPECT_EQ("https", request.scheme);
        EXPECT_EQ("api.example.test:8443", request.server);
        EXPECT_EQ("/v1/acme/keys", request.target);
    }
}

TEST(BuildApiRequest, OnlyPostAndPutCarryABodyAndAnEmptyObjectGoesOutEmpty) {
    // In the sent column nullopt means no body at all, while an empty string is a body of no
    // bytes. An empty object becomes the latter for POST, so "{}" never goes out as text.
    const struct {
        HttpMethod method;
        std::string body;
        std::optional<std::string> sent;
    } cases[] = {
        {HttpMethod::Get, R"({"a":"1"})", std::nullopt},
        {HttpMethod::Delete, "{}", std::nullopt},
        {HttpMethod::Post, "{}", ""},
        {HttpMethod::Post, R"({"description":"ci \u003cbot\u003e"})",
         R"({"description":"ci \u003cbot\u003e"})"},
        {HttpMethod::Put, R"({"settings":{"public":"true"}})", R"({"settings":{"public":"true"}})"},
        {HttpMethod::Put, "", ""},
    };
    for (const auto& [method, body, sent] : cases) {
        const HttpRequest request = Build(method, body, "", "");
        EXPECT_EQ(sent, request.body) << MethodName(method) << " " << body;
        // Tests whether the optional holds a value, not whether the text is empty: PUT with ""
        // still needs its Content-Type.
        const Headers expected =
            sent ? Headers{kUserAgent, {"Content-Type", "application/json"}} : Headers{kUserAgent};
        EXPECT_EQ(expected, request.headers) << MethodName(method) << " " << body;
    }
}

TEST(BuildApiRequest, PathThatMakesNoValidUrlGivesNoRequest) {
    // The final % lacks the two hex digits of an escape. PathSegment would have made it 100%25,
    // which is valid.
    EXPECT_FALSE(BuildApiRequest(kBase, "/acme/100%", HttpMethod::Get, "", {}, kSignedAt));
}

TEST(ReduceReply, TurnsEveryReplyIntoTheEnvelope) {
    for (const testing::ReplyCase& reply : testing::ReplyCases()) {
        const ApiResult result =
            ReduceReply(HttpResponse{reply.status, reply.body}, testing::kReplyPath);
        EXPECT_EQ(reply.success, result.Success) << reply.name;
        EXPECT_EQ(reply.message, result.Message) << reply.name;
        if (reply.success) {
            EXPECT_EQ(reply.data, result.Data.Serialize()) << reply.name;
        } else {
            // A failure carries no data, whatever the reply's body held.
            EXPECT_EQ(JsonTree::Kind::None, result.Data.kind()) << reply.name;
        }
    }
    // An absent response stands for a connection that failed, and has a message of its own.
    const ApiResult unreachable = ReduceReply(std::nullopt, testing::kReplyPath);
    EXPECT_FALSE(unreachable.Success);
    EXPECT_EQ("Couldn't connect to the API", unreachable.Message);
    EXPECT_EQ(JsonTree::Kind::None, unreachable.Data.kind());
}

TEST(DoRequest, SendsTheBuiltRequestAndABadUrlNeverLeaves) {
    testing::FakeTransport transport;
    testing::FixedClock clock;
    // Declared after the fakes they refer to, so the overrides are destroyed first.
    ScopedOverride<HttpTransport> useTransport(transport);
    ScopedOverride<Clock> useClock(clock);
    transport.Reply("POST", "/v1/acme/keys", 200, R"({"public_key":"AK2"})");

    const ApiResult created = DoRequest("/acme/keys", HttpMethod::Post, R"({"description":"x"})",
                                        {"", "AK0000000001", "s3cret-key"});
    EXPECT_TRUE(created.Success);
    EXPECT_EQ("AK2", created.Data.Lookup({"public_key"}).Text());
    ASSERT_EQ(1u, transport.Requests().size());
    const HttpRequest sent = transport.Requests()[0];
    // The same constant is expected for the GET requests above: the signature depends on the key,
    // the secret and the time, not on method, path or body.
    EXPECT_EQ(kSignature, testing::FakeTransport::Header(sent, "x-tuvo-signature"));
    EXPECT_EQ(R"({"description":"x"})", sent.body);

    // The %zz is no valid escape, so no request can be built. The caller sees the message of a
    // failed connection, and the count below stays at 1 because the transport was not called.
    const ApiResult invalid = DoRequest("/acme/%zz", HttpMethod::Get, "{}", {});
    EXPECT_FALSE(invalid.Success);
    EXPECT_EQ("Couldn't connect to the API", invalid.Message);
    EXPECT_EQ(1u, transport.Requests().size());
}

TEST(PathSegment, KeepsOnlyUnreservedCharacters) {
    // Letters, digits and - . _ ~ stay, and other bytes become % and two hex digits, so the two
    // UTF-8 bytes of é give %C3%A9. Dots are encoded only when the whole text is . or .., which in
    // a path would mean this level or the one above; ... has no such meaning and stays.
    const struct {
        std::string text;
        std::string segment;
    } cases[] = {
        {"acme-corp_2.0~x", "acme-corp_2.0~x"},
        {"a/../b", "a%2F..%2Fb"},
        {"x?y#z", "x%3Fy%23z"},
        {"my project", "my%20project"},
        {"100%", "100%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"a+b=c&d", "a%2Bb%3Dc%26d"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"...", "..."},
        {"", ""},
    };
    for (const auto& [text, segment] : cases) {
        EXPECT_EQ(segment, PathSegment(text)) << text;
    }
}

}  // namespace
}  // namespace tuvo
