#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::server {

class DbSession;

struct KeyPair {
    std::string public_key;
    std::string secret_key;
};

struct KeyInfo {
    std::string key;
    std::string description;
    std::int64_t created = 0;
};

KeyPair CreateKey(DbSession& db, std::int64_t account_id, std::string_view description,
                  std::int64_t now);
// Oldest first.
std::vector<KeyInfo> ListKeys(DbSession& db, std::int64_t account_id);
bool DeleteKey(DbSession& db, std::int64_t account_id, std::string_view public_key);

}  // namespace tuvo::server
