/*
 * Checks that TokenIssuer signs and verifies HS256 JSON Web Tokens that name a company, last an
 * hour and belong to one password generation. A fixed token made outside this code serves as a
 * reference, so that signing and verifying cannot agree on a shared mistake. Helpers take tokens
 * apart and swap their claims, and the tests go from issued contents through expiry and
 * generations to altered tokens. The last one uses scratch databases to check where the secret
 * lives.
 */
#include "server/store/tokens.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/net/hex.hpp"
#include "platform/net/hmac.hpp"
#include "server/service_fixture.hpp"
#include "server/store/crypto.hpp"

namespace tuvo::server {
namespace {

using nlohmann::json;

// Must equal the "iat" of the independent token below, since the expiry cases count their seconds
// from here for both kinds of token.
constexpr std::int64_t kIssued = 1'700'000'000;

// Made with Python's hmac and base64 modules, keyed with "service-secret": the header
// {"typ": "JWT", "alg": "HS256"} and the claims {"sub": "acme", "iat": 1700000000,
// "exp": 1700003600}, written with blanks and in another member order than this service's.
constexpr std::string_view kIndependentToken =
    "eyJ0eXAiOiAiSldUIiwgImFsZyI6ICJIUzI1NiJ9."
    "eyJzdWIiOiAiYWNtZSIsICJpYXQiOiAxNzAwMDAwMDAwLCAiZXhwIjogMTcwMDAwMzYwMH0."
    "ErIYDX0JYRSKA--NyoxL_Y6DTOM-l7upeV7Ta6-T4Ss";

// Empty parts are kept: ".." gives three empty strings and "" gives one. A token without a
// signature thus still shows its third part.
std::vector<std::string> Parts(std::string_view token) {
    std::vector<std::string> parts;
    for (auto dot = token.find('.'); dot != std::string_view::npos; dot = token.find('.')) {
        parts.emplace_back(token.substr(0, dot));
        token.remove_prefix(dot + 1);
    }
    parts.emplace_back(token);
    return parts;
}

// The independent token with its claims replaced and its signature kept.
std::string WithClaims(std::string_view claims) {
    // The signature was made over the old claims, so the result is well formed but must fail
    // verification.
    const auto parts = Parts(kIndependentToken);
    return parts[0] + "." + Base64UrlEncode(claims) + "." + parts[2];
}

// Gives a check result as a word, so a failed expectation says more than an enum's number. The
// switch has no default, which lets compilers warn when a new result is not named here.
const char* Name(TokenCheck check) {
    switch (check) {
        case TokenCheck::kValid:
            return "valid";
        case TokenCheck::kInvalid:
            return "invalid";
        case TokenCheck::kExpired:
            return "expired";
        case TokenCheck::kRevoked:
            return "revoked";
    }
    return "?";
}

TEST(TokenIssuer, IssuesAnHs256TokenNamingTheCompanyForAnHour) {
    const std::string token = TokenIssuer("service-secret").Issue("acme", kIssued);
    const auto parts = Parts(token);
    ASSERT_EQ(3u, parts.size()) << token;
    std::string header, claims, signature;
    ASSERT_TRUE(Base64UrlDecode(parts[0], header) && Base64UrlDecode(parts[1], claims) &&
                Base64UrlDecode(parts[2], signature))
        << token;
    // Parsed values are compared, so the order of members and blanks in the token do not matter.
    EXPECT_EQ(json({{"alg", "HS256"}, {"typ", "JWT"}}), json::parse(header));
    // These are all the claims there may be: a token issued without a generation carries no extra
    // member for it.
    EXPECT_EQ(json({{"sub", "acme"}, {"iat", kIssued}, {"exp", kIssued + 3600}}),
              json::parse(claims));
    // The signature covers the encoded header and claims with the dot between them, not the
    // decoded JSON. It is decoded first and compared as hexadecimal.
    EXPECT_EQ(HmacSha256Hex(parts[0] + "." + parts[1], "service-secret"), LowerHex(signature));
}

TEST(TokenIssuer, AcceptsItsTokensForTheirCompanyUntilTheHourIsOver) {
    const TokenIssuer issuer("service-secret");
    // The hour ends exactly at its expiry: 3599 seconds after issue the token is valid, at 3600 it
    // has expired. The company must match to the letter, so a prefix, an added blank or other case
    // is invalid.
    const struct {
        std::string token;
        const char* company;
        std::int64_t now;
        const char* expected;
    } cases[] = {
        {std::string(kIndependentToken), "acme", kIssued, "valid"},
        {std::string(kIndependentToken), "acme", kIssued + 3599, "valid"},
        {std::string(kIndependentToken), "acme", kIssued + 3600, "expired"},
        {std::string(kIndependentToken), "acme", kIssued + 86400, "expired"},
        {std::string(kIndependentToken), "acm", kIssued, "invalid"},
        {std::string(kIndependentToken), "acme ", kIssued, "invalid"},
        {std::string(kIndependentToken), "ACME", kIssued, "invalid"},
        {issuer.Issue("acme", kIssued), "acme", kIssued + 3599, "valid"},
        {issuer.Issue("acme", kIssued), "acme", kIssued + 3600, "expired"},
        {issuer.Issue("globex", kIssued), "acme", kIssued, "invalid"},
    };
    for (const auto& [token, company, now, expected] : cases) {
        EXPECT_EQ(expected, Name(issuer.Verify(token, company, now)))
            << token << " for " << company << " at " << now;
    }
}

// A password set anew ends the tokens issued under the old one, even within the same second.
TEST(TokenIssuer, RefusesTokensOfAnEarlierPasswordGeneration) {
    const TokenIssuer issuer("service-secret");
    const std::string first = issuer.Issue("acme", kIssued);
    // Same company and same second as the first, so only the generation, 1 instead of the default
    // 0, can tell the two apart.
    const std::string second = issuer.Issue("acme", kIssued, 1);
    // A token is good for its own generation alone. The second one is revoked under 2 and also
    // under 0, so the check is for equality and not for being old.
    const struct {
        const std::string& token;
        std::int64_t generation;
        const char* expected;
    } cases[] = {
        {first, 0, "valid"},    {first, 1, "revoked"},  {second, 1, "valid"},
        {second, 2, "revoked"}, {second, 0, "revoked"},
    };
    for (const auto& [token, generation, expected] : cases) {
        EXPECT_STREQ(expected, Name(issuer.Verify(token, "acme", kIssued, generation)))
            << token << " under generation " << generation;
    }
    // The independent token names no generation: the first.
    EXPECT_STREQ("valid", Name(issuer.Verify(kIndependentToken, "acme", kIssued, 0)));
}

TEST(TokenIssuer, RefusesForgedTamperedAndMalformedTokens) {
    const TokenIssuer issuer("service-secret");
    const std::string token(kIndependentToken);
    const auto parts = Parts(token);
    // Two cases need a strict decoder. A signature of 32 bytes takes 43 characters, whose 258 bits
    // leave 2 unused; ending in t instead of s changes just one of those, so both decode to the
    // same bytes. The standard base64 case swaps one - for +, which stands for the same value
    // there. Accepting either would give one token several spellings. In the case with the later
    // expiry the company is right and the time has not run out, so the signature has to refuse it.
    const struct {
        const char* name;
        std::string token;
    } cases[] = {
        {"signed with another secret", TokenIssuer("other-secret").Issue("acme", kIssued)},
        {"claims of another company",
         WithClaims(R"({"sub": "globex", "iat": 1700000000, "exp": 1700003600})")},
        {"expiry moved on", WithClaims(R"({"sub": "acme", "iat": 1700000000, "exp": 1900000000})")},
        {"algorithm none, unsigned", "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0." + parts[1] + "."},
        {"signature padded", token + "="},
        {"signature with other unused bits", token.substr(0, token.size() - 1) + "t"},
        {"signature in standard base64", token.substr(0, token.size() - 5) + "+T4Ss"},
        {"trailing blank", token + " "},
        {"a fourth part", token + ".x"},
        {"two parts", parts[0] + "." + parts[1]},
        {"empty", ""},
        {"dots only", ".."},
        // Signed with the service's secret, but not claims it would have made.
        {"algorithm none",
         "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0."
         "eyJzdWIiOiJhY21lIiwiaWF0IjoxNzAwMDAwMDAwLCJleHAiOjE3MDAwMDM2MDB9."
         "tvYWdQxWGCEsUHlcbStrsGDdJwHLVKEXAKvC5NtVXXw"},
        {"subject a number",
         "eyJhbGciOiJIUzI1NiJ9."
         "eyJzdWIiOjcsImlhdCI6MTcwMDAwMDAwMCwiZXhwIjoxNzAwMDAzNjAwfQ."
         "s6XM6UYovC40_6QXvbelPTmKMXPIZC1mV5I_WIn7Xio"},
        {"no expiry",
         "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhY21lIiwiaWF0IjoxNzAwMDAwMDAwfQ."
         "jn5kgIEDjhbJ73F9mBlGDBpgepiH5L9IR5TpbJo34so"},
        {"expiry a text",
         "eyJhbGciOiJIUzI1NiJ9."
         "eyJzdWIiOiJhY21lIiwiaWF0IjoxNzAwMDAwMDAwLCJleHAiOiIxNzAwMDAzNjAwIn0."
         "WE11jkyVJf-dH8T1IW-u_7dTnI2yxsDY98hNeEe73Fo"},
        {"expiry a fraction",
         "eyJhbGciOiJIUzI1NiJ9."
         "eyJzdWIiOiJhY21lIiwiaWF0IjoxNzAwMDAwMDAwLCJleHAiOjE3MDAwMDM2MDAuNX0."
         "sTvLJmsJcHGbNp00lXoY89uM5VsQc_fYysAJhfi7adg"},
        {"claims an array",
         "eyJhbGciOiJIUzI1NiJ9.WyJhY21lIl0.YFKhoStCrrybzvztQnbOBB-W_AKsDywruyr5S8wh4Rg"},
        {"claims not JSON",
         "eyJhbGciOiJIUzI1NiJ9.bm90IGpzb24.gZZIlNnYLC2SGglkdbE-9rSWAKQxtbfrZwm1h-aoFBE"},
    };
    for (const auto& [name, forged] : cases) {
        // Checking at the moment of issue keeps expiry out of the result. Input that cannot be
        // parsed must also come back as invalid, not as an exception.
        EXPECT_EQ("invalid", std::string(Name(issuer.Verify(forged, "acme", kIssued)))) << name;
    }
}

TEST(TokenIssuer, KeepsARandomSecretInTheDatabase) {
    // Two separate databases show that the secret is stored, and that it is not a constant built
    // into the service.
    tuvo::testing::ScratchDatabase database, other_database;
    // The first use on an empty database has to create the secret and store it, or the second
    // issuer below could not verify this token.
    const std::string token =
        TokenIssuer::FromDatabase(*database.Get().Connect()).Issue("acme", kIssued);
    // As after a restart of the service on the same database, and on another one.
    EXPECT_EQ(TokenCheck::kValid,
              TokenIssuer::FromDatabase(*database.Get().Connect()).Verify(token, "acme", kIssued));
    // The claims are correct and in time, so a different secret is all that can make this token
    // invalid here.
    EXPECT_EQ(
        TokenCheck::kInvalid,
        TokenIssuer::FromDatabase(*other_database.Get().Connect()).Verify(token, "acme", kIssued));
}

}  // namespace
}  // namespace tuvo::server
