/*
 * Signs company tokens as HS256 JWTs and checks them with the same secret. The secret is read from
 * the database once, when the issuer is built; after that, issuing and verifying use no database
 * and remember nothing about single tokens. The verdict rests on the token's text, that secret and
 * the company, time and password generation the caller passes in.
 */
#include "server/store/tokens.hpp"

#include <nlohmann/json.hpp>

#include "platform/net/hex.hpp"
#include "platform/net/hmac.hpp"
#include "server/store/crypto.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

using nlohmann::json;

constexpr std::string_view kSecretName = "token_signing";
// The private claim that names the password generation a token was issued under.
constexpr const char* kGenerationClaim = "pwg";

// The three dot-separated parts of a compact JWT; false when there are not exactly three.
bool SplitToken(std::string_view token, std::string_view parts[3]) {
    // "a.b.c" leaves "c" after two passes; "a.b" fails on the second, and "a.b.c.d" leaves "c.d",
    // which the final check refuses.
    for (int i = 0; i < 2; ++i) {
        const auto dot = token.find('.');
        if (dot == std::string_view::npos) return false;
        parts[i] = token.substr(0, dot);
        token.remove_prefix(dot + 1);
    }
    parts[2] = token;
    return token.find('.') == std::string_view::npos;
}

// Bad Base64 gives null and bad JSON a discarded value, as parsing runs without exceptions;
// neither is an object, so Verify refuses both.
json DecodeJsonPart(std::string_view part) {
    std::string text;
    if (!Base64UrlDecode(part, text)) return json();
    return json::parse(text, nullptr, false);
}

}  // namespace

TokenIssuer TokenIssuer::FromDatabase(DbSession& connection) {
    WriteTransaction transaction(connection);
    // The new random value matters only when the insert takes effect. Reading the row back yields
    // the secret in force, so tokens signed before a restart still verify.
    connection.Execute("INSERT OR IGNORE INTO service_secrets (name, value) VALUES (?, ?)",
                       kSecretName, LowerHex(RandomBytes(32)));
    Rows rows = connection.Query("SELECT value FROM service_secrets WHERE name = ?", kSecretName);
    rows.Next();
    std::string secret = rows.Text(0);
    transaction.Commit();
    return TokenIssuer(std::move(secret));
}

std::string TokenIssuer::Issue(std::string_view company, std::int64_t now,
                               std::int64_t password_generation) const {
    static const std::string header = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    json claims = {{"sub", company}, {"iat", now}, {"exp", now + kTokenLifetimeSeconds}};
    if (password_generation != 0) claims[kGenerationClaim] = password_generation;
    const std::string signed_part = header + "." + Base64UrlEncode(claims.dump());
    return signed_part + "." + Base64UrlEncode(HmacSha256(signed_part, secret_));
}

TokenCheck TokenIssuer::Verify(std::string_view token, std::string_view company, std::int64_t now,
                               std::int64_t password_generation) const {
    std::string_view parts[3];
    if (!SplitToken(token, parts)) return TokenCheck::kInvalid;
    const std::string_view signed_part = token.substr(0, parts[0].size() + 1 + parts[1].size());
    if (!ConstantTimeEquals(Base64UrlEncode(HmacSha256(signed_part, secret_)), parts[2])) {
        return TokenCheck::kInvalid;
    }
    // Signed by us, so the parts are ours; still read them defensively.
    const json header = DecodeJsonPart(parts[0]);
    const json claims = DecodeJsonPart(parts[1]);
    // Each contains() comes before its lookup because operator[] on a const json must not be given
    // a missing key; the type checks keep the get() calls below from throwing.
    if (!header.is_object() || !(header.contains("alg") && header["alg"] == "HS256") ||
        !claims.is_object() || !claims.contains("sub") || !claims["sub"].is_string() ||
        !claims.contains("exp") || !claims["exp"].is_number_integer() ||
        (claims.contains(kGenerationClaim) && !claims[kGenerationClaim].is_number_integer())) {
        return TokenCheck::kInvalid;
    }
    if (claims["sub"].get<std::string>() != company) return TokenCheck::kInvalid;
    // A token issued at 1000 carries exp 4600: it passes at 4599 and is expired at 4600.
    if (claims["exp"].get<std::int64_t>() <= now) return TokenCheck::kExpired;
    // Issue leaves the claim out for generation 0, so the default of 0 here matches such tokens.
    if (claims.value(kGenerationClaim, std::int64_t{0}) != password_generation) {
        return TokenCheck::kRevoked;
    }
    return TokenCheck::kValid;
}

}  // namespace tuvo::server
