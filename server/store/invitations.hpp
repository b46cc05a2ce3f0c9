#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tuvo::server {

class DbSession;

struct Invitation {
    std::string email;
    std::string user_name;
    bool used = false;
};

// Verification codes: 10 characters a person can type, matched in any letter case.
std::string CreateInvitation(DbSession& db, std::string_view email, std::string_view user_name,
                             std::int64_t now);
std::optional<Invitation> FindInvitation(DbSession& db, std::string_view code);
// Marks the code used; false when it was unknown or already used.
bool ConsumeInvitation(DbSession& db, std::string_view code, std::int64_t now);

inline constexpr std::int64_t kResetTokenLifetimeSeconds = 60 * 60;

// One-time password reset tokens, valid for an hour. An account has one at most: a new one
// replaces the one before. Setting the password ends it (SetPasswordHash).
std::string CreateResetToken(DbSession& db, std::int64_t account_id, std::int64_t now);
// Whether the token is live: known, unused and unexpired.
bool IsLiveResetToken(DbSession& db, std::string_view token, std::int64_t now);
// The account the token was made for, marking the token used; none when it is unknown,
// used or expired.
std::optional<std::int64_t> ConsumeResetToken(DbSession& db, std::string_view token,
                                              std::int64_t now);
// Ends every reset token of the account.
void EndResetTokens(DbSession& db, std::int64_t account_id);

}  // namespace tuvo::server
