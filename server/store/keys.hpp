#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tuvo::server {

class DbSession;

struct KeyPair {
    std::string public_key;
    std::string secret_key;
};

// One key as a listing reads it; the texts live until the visit returns.
struct KeyRow {
    std::string_view key;
    std::string_view description;
    std::int64_t created = 0;
};

KeyPair CreateKey(DbSession& db, std::int64_t account_id, std::string_view description,
                  std::int64_t now);
std::int64_t CountKeys(DbSession& db, std::int64_t account_id);
// Oldest first, one row at a time.
void ForEachKey(DbSession& db, std::int64_t account_id,
                const std::function<void(const KeyRow&)>& visit);
bool DeleteKey(DbSession& db, std::int64_t account_id, std::string_view public_key);

}  // namespace tuvo::server
