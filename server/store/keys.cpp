/*
 * Creates, counts, lists and deletes the API key pairs of an account, kept as rows of api_keys.
 * Each statement carries the account id, so a caller working for one account cannot reach the keys
 * of another. CreateKey hands out the secret half; the listing leaves it out.
 */
#include "server/store/keys.hpp"

#include "platform/net/hex.hpp"
#include "server/store/crypto.hpp"
#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

// 32 letters and digits without the look-alikes 0/O and 1/I: 20 of them carry 100 bits.
constexpr std::string_view kKeyAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kPublicKeyLength = 20;
constexpr std::size_t kSecretBytes = 32;

}  // namespace

KeyPair CreateKey(DbSession& db, std::int64_t account_id, std::string_view description,
                  std::int64_t now) {
    // The 32 secret bytes become 64 hex characters.
    KeyPair pair{RandomText(kPublicKeyLength, kKeyAlphabet), LowerHex(RandomBytes(kSecretBytes))};
    db.Execute(
        "INSERT INTO api_keys (company_id, public_key, secret, description, created) "
        "VALUES (?, ?, ?, ?, ?)",
        account_id, pair.public_key, pair.secret_key, description, now);
    return pair;
}

std::int64_t CountKeys(DbSession& db, std::int64_t account_id) {
    Rows rows = db.Query("SELECT COUNT(*) FROM api_keys WHERE company_id = ?", account_id);
    // COUNT(*) yields one row even without keys, so the result needs no check.
    rows.Next();
    return rows.Int(0);
}

void ForEachKey(DbSession& db, std::int64_t account_id,
                const std::function<void(const KeyRow&)>& visit) {
    Rows rows = db.Query(
        "SELECT public_key, description, created FROM api_keys WHERE company_id = ? "
        "ORDER BY created, id",
        account_id);
    while (rows.Next()) visit({rows.View(0), rows.View(1), rows.Int(2)});
}

bool DeleteKey(DbSession& db, std::int64_t account_id, std::string_view public_key) {
    // public_key is unique in the table, so this deletes one row or none; none also covers a key
    // of another account.
    return db.Execute("DELETE FROM api_keys WHERE company_id = ? AND public_key = ?", account_id,
                      public_key) == 1;
}

}  // namespace tuvo::server
