/*
 * Issues and redeems two kinds of one-time secret: invitation codes and password reset tokens. The
 * plain secret is returned to the caller once and only its SHA-256 is stored, so later calls hash
 * what they are given and look that up. Redeeming sets used_at, and only where it is still null.
 */
#include "server/store/invitations.hpp"

#include "server/store/crypto.hpp"
#include "server/store/names.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

// 32 characters, a size that divides 256 as RandomText requires. I, O, 0 and 1 are left out, being
// easy to misread.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kCodeLength = 10;

// Upper-casing first lets a code typed in lower case match.
std::string CodeHash(std::string_view code) {
    return Sha256Hex(AsciiUpper(code));
}

}  // namespace

std::string CreateInvitation(DbSession& db, std::string_view email, std::string_view user_name,
                             std::int64_t now) {
    const std::string code = RandomText(kCodeLength, kCodeAlphabet);
    db.Execute("INSERT INTO invitations (code_hash, email, user_name, created) VALUES (?, ?, ?, ?)",
               CodeHash(code), email, user_name, now);
    return code;
}

// A used invitation is still found, with its last member true, so the caller can tell it from an
// unknown code.
std::optional<Invitation> FindInvitation(DbSession& db, std::string_view code) {
    Rows rows = db.Query("SELECT email, user_name, used_at FROM invitations WHERE code_hash = ?",
                         CodeHash(code));
    if (!rows.Next()) return std::nullopt;
    return Invitation{rows.Text(0), rows.Text(1), !rows.IsNull(2)};
}

// Test and mark are one UPDATE, so of two calls with the same code only one gets true.
bool ConsumeInvitation(DbSession& db, std::string_view code, std::int64_t now) {
    return db.Execute("UPDATE invitations SET used_at = ? WHERE code_hash = ? AND used_at IS NULL",
                      now, CodeHash(code)) == 1;
}

std::string CreateResetToken(DbSession& db, std::int64_t account_id, std::int64_t now) {
    // 24 random bytes become 32 characters.
    const std::string token = Base64UrlEncode(RandomBytes(24));
    // Must come before the INSERT, or it would delete the new token as well; this way the
    // account's older links stop working.
    EndResetTokens(db, account_id);
    db.Execute("INSERT INTO password_resets (token_hash, company_id, expires) VALUES (?, ?, ?)",
               Sha256Hex(token), account_id, now + kResetTokenLifetimeSeconds);
    return token;
}

bool IsLiveResetToken(DbSession& db, std::string_view token, std::int64_t now) {
    return db
        .Query(
            "SELECT 1 FROM password_resets WHERE token_hash = ? AND used_at IS NULL AND expires > "
            "?",
            Sha256Hex(token), now)
        .Next();
}

// RETURNING hands back the account from the same statement that marks the token used. An unknown,
// used or expired token gives nullopt, and a token has already expired at the second stored in
// `expires`.
std::optional<std::int64_t> ConsumeResetToken(DbSession& db, std::string_view token,
                                              std::int64_t now) {
    const std::string hash = Sha256Hex(token);
    Rows rows = db.Query(
        "UPDATE password_resets SET used_at = ? "
        "WHERE token_hash = ? AND used_at IS NULL AND expires > ? RETURNING company_id",
        now, hash, now);
    if (!rows.Next()) return std::nullopt;
    return rows.Int(0);
}

void EndResetTokens(DbSession& db, std::int64_t account_id) {
    db.Execute("DELETE FROM password_resets WHERE company_id = ?", account_id);
}

}  // namespace tuvo::server
