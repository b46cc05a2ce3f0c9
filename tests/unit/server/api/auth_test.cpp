/*
 * Runs Authenticate at the fixed time kNow against a scratch database with two accounts, each
 * holding one key. Signed credentials come from the helpers Signed, SignedAt and WithSignature,
 * token credentials from the fixture's issuer. Outcome turns the accepted company or the thrown
 * ApiError into one string, so that each test is a table of credentials and expected strings.
 */
#include "server/api/auth.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/net/request_credentials.hpp"
#include "server/service_fixture.hpp"
#include "server/store/api_error.hpp"
#include "server/store/tokens.hpp"

namespace tuvo::server {
namespace {

using tuvo::testing::kNow;

// The HMAC-SHA256 of "AK0000000001:1700000000" keyed with "s3cret-key", computed independently
// (Python's hmac module).
constexpr const char* kIndependentSignature =
    "9e09d0e93f12fbc9dd8347e9ae482986674327d25da82f78d8ec4e61705653ef";

// Credentials sent for a company, and how authentication ends (see Outcome).
struct AuthenticationCase {
    const char* name;
    Credentials credentials;
    // The company the request is addressed to, which may differ from the one the key or token
    // belongs to.
    const char* company;
    const char* expected;
};

class AuthenticateTest : public ::testing::Test {
  protected:
    AuthenticateTest() {
        database_.AddKey(acme_, "AK0000000001", "s3cret-key");
        database_.AddKey(globex_, "GK0000000001", "globex-secret");
    }

    // "ok" and the company the caller speaks for, or the refusal's status and reason.
    std::string Outcome(const Credentials& credentials, std::string_view company) {
        // The company comes from the returned caller, not from the argument, so "ok acme" also
        // shows whom the credentials were resolved to.
        auto db = database_.Get().Connect();
        try {
            return "ok " + Authenticate(*db, tokens_, credentials, company, kNow).company;
        } catch (const ApiError& error) {
            return std::to_string(error.Status()) + " " + error.what();
        }
    }

    void ExpectOutcomes(const std::vector<AuthenticationCase>& cases) {
        for (const auto& [name, credentials, company, expected] : cases) {
            // The comparison doesn't stop the loop, so one run reports each failing case by its
            // name.
            EXPECT_EQ(expected, Outcome(credentials, company)) << name;
        }
    }

    // Members are initialised in the order of declaration: the accounts are added through
    // database_, so it has to stand before them. The constructor's body, which adds the keys, runs
    // after all of them.
    tuvo::testing::ScratchDatabase database_;
    const Account acme_ = database_.AddAccount("acme", "io.trial");
    const Account globex_ = database_.AddAccount("globex", "io.pro");
    const TokenIssuer tokens_{"service-secret"};
};

// Signed as the client signs: the key, the timestamp as sent, and the secret's HMAC of both.
Credentials Signed(std::string key, std::string timestamp, std::string_view secret) {
    // Computed before the moves below, which may leave key and timestamp empty. The timestamp is
    // taken as text so that malformed ones can be signed too, and the secret need not be the key's
    // own.
    std::string signature = RequestSignature(key, timestamp, secret);
    return {std::move(key), std::move(timestamp), std::move(signature), ""};
}

// Uses acme's own key and secret, so that the timestamp alone decides the outcome.
Credentials SignedAt(std::int64_t timestamp) {
    return Signed("AK0000000001", std::to_string(timestamp), "s3cret-key");
}

// The key and the time are those of kIndependentSignature, which fits only as long as kNow is
// 1700000000.
Credentials WithSignature(std::string signature) {
    return {"AK0000000001", std::to_string(kNow), std::move(signature), ""};
}

std::string Upper(std::string text) {
    // std::toupper is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The window takes in both ends: with kNow at 1700000000, timestamps from 1699999700 to 1700000300
// pass, and one second beyond either end is stale. A negative number is well formed, so it counts
// as stale and not as invalid.
TEST_F(AuthenticateTest, ChecksKeyTimestampAndSignature) {
    // The malformed timestamps are signed over their own text, so the refusal is due to their form
    // and not to the signature. "17e8" would even equal kNow if exponents were read, and twenty
    // nines exceed the signed 64-bit maximum of about 9.2e18. Another company's key gets the same
    // answer as an unknown one.
    ExpectOutcomes({
        {"independent signature", WithSignature(kIndependentSignature), "acme", "ok acme"},
        {"oldest timestamp in the window", SignedAt(kNow - 300), "acme", "ok acme"},
        {"newest timestamp in the window", SignedAt(kNow + 300), "acme", "ok acme"},
        {"a second too old", SignedAt(kNow - 301), "acme", "401 stale_timestamp"},
        {"a second too new", SignedAt(kNow + 301), "acme", "401 stale_timestamp"},
        {"negative timestamp", SignedAt(-kNow), "acme", "401 stale_timestamp"},
        {"upper-case hex", WithSignature(Upper(kIndependentSignature)), "acme",
         "401 invalid_signature"},
        {"signature cut short", WithSignature(std::string(kIndependentSignature).substr(0, 63)),
         "acme", "401 invalid_signature"},
        {"signature of another timestamp",
         {"AK0000000001", std::to_string(kNow + 1), kIndependentSignature, ""},
         "acme",
         "401 invalid_signature"},
        {"signed with another key's secret",
         Signed("AK0000000001", std::to_string(kNow), "globex-secret"), "acme",
         "401 invalid_signature"},
        {"unknown key", Signed("AK0000000002", std::to_string(kNow), "s3cret-key"), "acme",
         "401 unknown_key"},
        {"another company's key", Signed("GK0000000001", std::to_string(kNow), "globex-secret"),
         "acme", "401 unknown_key"},
        {"key of a company that does not exist",
         Signed("AK0000000001", std::to_string(kNow), "s3cret-key"), "ghost", "401 unknown_key"},
        {"no timestamp", Signed("AK0000000001", "", "s3cret-key"), "acme",
         "401 missing_credentials"},
        {"no signature", WithSignature(""), "acme", "401 missing_credentials"},
        {"nothing at all", {}, "acme", "401 missing_credentials"},
        {"timestamp with a sign", Signed("AK0000000001", "+1700000000", "s3cret-key"), "acme",
         "401 invalid_timestamp"},
        {"timestamp with a blank", Signed("AK0000000001", "1700000000 ", "s3cret-key"), "acme",
         "401 invalid_timestamp"},
        {"timestamp in exponent form", Signed("AK0000000001", "17e8", "s3cret-key"), "acme",
         "401 invalid_timestamp"},
        {"timestamp past 64 bits", Signed("AK0000000001", "99999999999999999999", "s3cret-key"),
         "acme", "401 invalid_timestamp"},
    });
}

TEST_F(AuthenticateTest, AcceptsATokenOnlyForItsOwnExistingCompany) {
    // Leaves key, timestamp and signature empty, so that the token is the only credential sent.
    const auto token = [](std::string token) { return Credentials{"", "", "", std::move(token)}; };
    // A token is expired once its age equals kTokenLifetimeSeconds, not a second later. The one
    // for "ghost" is issued with the right secret and names the company asked for, so only the
    // missing account can refuse it.
    ExpectOutcomes({
        {"fresh token", token(tokens_.Issue("acme", kNow)), "acme", "ok acme"},
        {"another company's token", token(tokens_.Issue("globex", kNow)), "acme",
         "401 invalid_token"},
        {"expired token", token(tokens_.Issue("acme", kNow - kTokenLifetimeSeconds)), "acme",
         "401 token_expired"},
        {"token from another service", token(TokenIssuer("other").Issue("acme", kNow)), "acme",
         "401 invalid_token"},
        {"token for a company without an account", token(tokens_.Issue("ghost", kNow)), "ghost",
         "401 invalid_token"},
        {"not a token", token("not.a.token"), "acme", "401 invalid_token"},
    });
}

}  // namespace
}  // namespace tuvo::server
