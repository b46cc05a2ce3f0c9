#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tuvo::server {

class Connection;

inline constexpr std::int64_t kTokenLifetimeSeconds = 60 * 60;

enum class TokenCheck { kValid, kInvalid, kExpired };

// HS256 JSON Web Tokens whose subject is a company, signed with a random secret that the
// service keeps in its database (made on first use).
class TokenIssuer {
  public:
    static TokenIssuer FromDatabase(Connection& connection);
    explicit TokenIssuer(std::string secret) : secret_(std::move(secret)) {}

    std::string Issue(std::string_view company, std::int64_t now) const;
    // Valid only when well formed, signed with this secret, unexpired and issued to `company`.
    TokenCheck Verify(std::string_view token, std::string_view company, std::int64_t now) const;

  private:
    std::string secret_;
};

}  // namespace tuvo::server
