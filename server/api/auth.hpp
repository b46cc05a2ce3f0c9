#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/store/accounts.hpp"

namespace tuvo::server {

class DbSession;
class TokenIssuer;

inline constexpr std::int64_t kTimestampWindowSeconds = 300;

// The credential headers of one request (platform/net/request_credentials.hpp); empty when
// absent.
struct Credentials {
    std::string key;
    std::string timestamp;
    std::string signature;
    std::string token;
};

// The account named `company` when the credentials prove the caller speaks for it: a key of
// that company signing key + ":" + timestamp within the time window, or else a token issued
// to that company. Throws ApiError 401 with a short reason otherwise.
Account Authenticate(DbSession& db, const TokenIssuer& tokens, const Credentials& credentials,
                     std::string_view company, std::int64_t now);

}  // namespace tuvo::server
