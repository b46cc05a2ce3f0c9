/*
 * Turns the credential headers of one request into the account they prove, or throws a 401 with a
 * short reason code. A key selects the signature check; without one, a token selects the token
 * check. Both bind the proof to the company the caller names, so credentials of one company do not
 * open another. Nothing is kept between calls: session, issuer and current time all come from the
 * caller.
 */
#include "server/api/auth.hpp"

#include <charconv>

#include "platform/net/request_credentials.hpp"
#include "server/store/api_error.hpp"
#include "server/store/crypto.hpp"
#include "server/store/tokens.hpp"

namespace tuvo::server {

namespace {

[[noreturn]] void Refuse(const char* reason) {
    throw ApiError(401, reason);
}

// The whole text must be a number: "1700x" yields 1700 but stops early, so it is refused.
bool ParseTimestamp(std::string_view text, std::int64_t& seconds) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    return !text.empty() && error == std::errc() && stop == end;
}

Account AuthenticateSigned(DbSession& db, const Credentials& credentials, std::string_view company,
                           std::int64_t now) {
    if (credentials.timestamp.empty() || credentials.signature.empty()) {
        Refuse("missing_credentials");
    }
    std::int64_t timestamp = 0;
    if (!ParseTimestamp(credentials.timestamp, timestamp)) Refuse("invalid_timestamp");
    // Both ends are inclusive: with now at 1000, timestamps 700 to 1300 pass, while 699 and 1301
    // are stale.
    if (timestamp < now - kTimestampWindowSeconds || timestamp > now + kTimestampWindowSeconds) {
        Refuse("stale_timestamp");
    }
    // A key of another company is refused exactly like a key that does not exist.
    auto owner = FindKeyOwner(db, credentials.key);
    if (!owner || owner->account.company != company) Refuse("unknown_key");
    const std::string expected =
        RequestSignature(credentials.key, credentials.timestamp, owner->secret);
    if (!ConstantTimeEquals(expected, credentials.signature)) Refuse("invalid_signature");
    return std::move(owner->account);
}

Account AuthenticateToken(DbSession& db, const TokenIssuer& tokens, const std::string& token,
                          std::string_view company, std::int64_t now) {
    // The account is loaded before the token is checked, because Verify needs its current password
    // generation.
    auto account = FindAccount(db, company);
    if (!account) Refuse("invalid_token");
    switch (tokens.Verify(token, company, now, account->password_generation)) {
        case TokenCheck::kExpired:
            Refuse("token_expired");
        case TokenCheck::kRevoked:
            Refuse("token_revoked");
        case TokenCheck::kInvalid:
            Refuse("invalid_token");
        case TokenCheck::kValid:
            break;
    }
    return std::move(*account);
}

}  // namespace

Account Authenticate(DbSession& db, const TokenIssuer& tokens, const Credentials& credentials,
                     std::string_view company, std::int64_t now) {
    // A key takes precedence: when its signature fails, a token sent along is not tried.
    if (!credentials.key.empty()) return AuthenticateSigned(db, credentials, company, now);
    if (!credentials.token.empty()) {
        return AuthenticateToken(db, tokens, credentials.token, company, now);
    }
    Refuse("missing_credentials");
}

}  // namespace tuvo::server
