#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tuvo::server {

class DbSession;

inline constexpr std::int64_t kTokenLifetimeSeconds = 60 * 60;

enum class TokenCheck { kValid, kInvalid, kExpired, kRevoked };

// HS256 JSON Web Tokens whose subject is a company, signed with a random secret that the
// service keeps in its database (made on first use).
class TokenIssuer {
  public:
    static TokenIssuer FromDatabase(DbSession& connection);
    explicit TokenIssuer(std::string secret) : secret_(std::move(secret)) {}

    // `password_generation` counts the times the account's password was set anew; a token names
    // the one it was issued under, so that a new password ends the sessions of the old one.
    std::string Issue(std::string_view company, std::int64_t now,
                      std::int64_t password_generation = 0) const;
    // Valid only when well formed, signed with this secret, unexpired, issued to `company` and
    // under its current password generation (a token that names none was issued under the
    // first).
    TokenCheck Verify(std::string_view token, std::string_view company, std::int64_t now,
                      std::int64_t password_generation = 0) const;

  private:
    std::string secret_;
};

}  // namespace tuvo::server
