/*
 * Reads and changes the rows of the companies table, which hold the accounts. The three lookups
 * select the same leading columns, so ReadAccount can build the Account for each of them, and a
 * lookup that needs a secret as well appends it as one more column. Setting a password also ends
 * the account's reset tokens through the invitations store.
 */
#include "server/store/accounts.hpp"

#include "server/store/api_error.hpp"
#include "server/store/invitations.hpp"
#include "server/store/names.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

// Columns read by ReadAccount, in its order; every account query selects them first.
#define ACCOUNT_COLUMNS \
    "c.id, c.name, c.email, c.user_name, c.plan, c.trial_ends, c.signed_up, c.password_generation"

// Also the index of the first column after the shared ones: those are 0 to 7, so a password hash
// or key secret is read at 8. It must change along with ACCOUNT_COLUMNS.
constexpr int kAccountColumnCount = 8;

// Needs `rows` to stand on a row, so callers check Next() first. A stored plan name that FindPlan
// does not know throws, so a returned account has a non-null plan.
Account ReadAccount(const Rows& rows) {
    Account account;
    account.id = rows.Int(0);
    account.company = rows.Text(1);
    account.email = rows.Text(2);
    account.user_name = rows.Text(3);
    account.plan = FindPlan(rows.Text(4));
    account.trial_ends = rows.Int(5);
    account.signed_up = rows.Int(6);
    account.password_generation = rows.Int(7);
    if (!account.plan)
        throw std::runtime_error("account " + account.company + " has an unknown plan");
    return account;
}

bool Exists(DbSession& db, std::string_view sql, std::string_view value) {
    return db.Query(sql, value).Next();
}

}  // namespace

std::optional<Account> FindAccount(DbSession& db, std::string_view company) {
    Rows rows = db.Query("SELECT " ACCOUNT_COLUMNS " FROM companies c WHERE c.name = ?", company);
    if (!rows.Next()) return std::nullopt;
    return ReadAccount(rows);
}

// Only the comparison with the company name uses the lower-cased login; the e-mail address must
// match as typed.
std::optional<LoginRecord> FindLogin(DbSession& db, std::string_view login) {
    Rows rows = db.Query("SELECT " ACCOUNT_COLUMNS
                         ", c.password_hash FROM companies c "
                         "WHERE c.name = ? OR c.email = ? LIMIT 1",
                         AsciiLower(login), login);
    if (!rows.Next()) return std::nullopt;
    return LoginRecord{ReadAccount(rows), rows.Text(kAccountColumnCount)};
}

std::optional<KeyOwner> FindKeyOwner(DbSession& db, std::string_view public_key) {
    Rows rows = db.Query("SELECT " ACCOUNT_COLUMNS
                         ", k.secret FROM api_keys k "
                         "JOIN companies c ON c.id = k.company_id WHERE k.public_key = ?",
                         public_key);
    if (!rows.Next()) return std::nullopt;
    return KeyOwner{ReadAccount(rows), rows.Text(kAccountColumnCount)};
}

// The name is checked before the address, so when both are taken the caller gets "username_taken".
// `account.plan` must not be null. password_generation is not inserted and starts at the column's
// default.
std::int64_t InsertAccount(DbSession& db, const Account& account, std::string_view password_hash) {
    if (Exists(db, "SELECT 1 FROM companies WHERE name = ?", account.company)) {
        throw ApiError(409, "username_taken");
    }
    if (Exists(db, "SELECT 1 FROM companies WHERE email = ?", account.email)) {
        throw ApiError(409, "An account with this e-mail address already exists");
    }
    db.Execute(
        "INSERT INTO companies (name, email, user_name, password_hash, plan, trial_ends, "
        "signed_up) VALUES (?, ?, ?, ?, ?, ?, ?)",
        account.company, account.email, account.user_name, password_hash, account.plan->name,
        account.trial_ends, account.signed_up);
    return db.LastInsertId();
}

// False when no company has this name, since the UPDATE then changes no row.
bool SetTrialEnd(DbSession& db, std::string_view company, std::int64_t at) {
    return db.Execute("UPDATE companies SET trial_ends = ? WHERE name = ?", at, company) == 1;
}

// The hash and the generation change in one statement, so neither is ever stored without the
// other.
void SetPasswordHash(DbSession& db, std::int64_t account_id, std::string_view hash) {
    db.Execute(
        "UPDATE companies SET password_hash = ?, password_generation = password_generation + 1 "
        "WHERE id = ?",
        hash, account_id);
    EndResetTokens(db, account_id);
}

}  // namespace tuvo::server
