#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/plans.hpp"

namespace tuvo::server {

class DbSession;

struct Account {
    std::int64_t id = 0;
    std::string company;
    std::string email;
    std::string user_name;
    const Plan* plan = nullptr;
    std::int64_t trial_ends = 0;
    std::int64_t signed_up = 0;
    std::int64_t password_generation = 0;  // how many times the password was set anew
};

struct LoginRecord {
    Account account;
    std::string password_hash;
};

struct KeyOwner {
    Account account;
    std::string secret;
};

std::optional<Account> FindAccount(DbSession& db, std::string_view company);
// A login is a company name (any letter case) or the account's e-mail address.
std::optional<LoginRecord> FindLogin(DbSession& db, std::string_view login);
std::optional<KeyOwner> FindKeyOwner(DbSession& db, std::string_view public_key);

// Inside a write transaction. Refuses a taken company name with exactly "username_taken" and
// a taken e-mail address with its own text (both 409). The account's id is not read: the new
// one is returned.
std::int64_t InsertAccount(DbSession& db, const Account& account, std::string_view password_hash);
bool SetTrialEnd(DbSession& db, std::string_view company, std::int64_t at);
// Inside a write transaction. Sets a new password, which ends every token issued under the old
// one and every reset link of the account.
void SetPasswordHash(DbSession& db, std::int64_t account_id, std::string_view hash);

}  // namespace tuvo::server
