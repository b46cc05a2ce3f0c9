/*
 * Creates and upgrades the database tables from a list of SQL scripts, where entry i leads from
 * version i to version i + 1. Migrate runs the scripts a database lacks and records the new
 * version in a single write transaction, so a failing script leaves the old tables and the old
 * version. A script is known only by its place in the list: inserting, moving or removing one
 * would make existing databases skip or repeat a step.
 */
#include "server/store/schema.hpp"

#include <iterator>
#include <stdexcept>
#include <string>

#include "server/store/sqlite.hpp"

namespace tuvo::server {

namespace {

// Each entry moves the schema one version up; entries are never edited once released, only
// appended.
constexpr const char* kMigrations[] = {
    R"sql(
    CREATE TABLE service_secrets (
        name  TEXT PRIMARY KEY,
        value BLOB NOT NULL
    );
    CREATE TABLE companies (
        id            INTEGER PRIMARY KEY,
        name          TEXT NOT NULL UNIQUE,
        email         TEXT NOT NULL UNIQUE COLLATE NOCASE,
        user_name     TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        plan          TEXT NOT NULL,
        trial_ends    INTEGER NOT NULL,
        signed_up     INTEGER NOT NULL
    );
    -- The secret stays readable: checking a signature needs the secret itself, so it cannot
    -- be hashed one-way. The database file is readable by the service's user only.
    CREATE TABLE api_keys (
        id          INTEGER PRIMARY KEY,
        company_id  INTEGER NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
        public_key  TEXT NOT NULL UNIQUE,
        secret      TEXT NOT NULL,
        description TEXT NOT NULL,
        created     INTEGER NOT NULL
    );
    CREATE INDEX api_keys_by_company ON api_keys(company_id, created);
    CREATE TABLE projects (
        id         INTEGER PRIMARY KEY,
        company_id INTEGER NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
        name       TEXT NOT NULL,
        created    INTEGER NOT NULL,
        UNIQUE (company_id, name)
    );
    CREATE TABLE project_settings (
        project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
        name       TEXT NOT NULL,
        value      TEXT NOT NULL,
        PRIMARY KEY (project_id, name)
    ) WITHOUT ROWID;
    -- Codes and reset tokens are bearer secrets: only their SHA-256 is kept.
    CREATE TABLE invitations (
        code_hash TEXT PRIMARY KEY,
        email     TEXT NOT NULL,
        user_name TEXT NOT NULL,
        created   INTEGER NOT NULL,
        used_at   INTEGER
    );
    CREATE TABLE password_resets (
        token_hash TEXT PRIMARY KEY,
        company_id INTEGER NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
        expires    INTEGER NOT NULL,
        used_at    INTEGER
    );
    CREATE TABLE usage (
        company_id   INTEGER NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
        day          INTEGER NOT NULL, -- YYYYMMDD in UTC
        used         INTEGER NOT NULL DEFAULT 0,
        rate_limited INTEGER NOT NULL DEFAULT 0,
        use_limited  INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (company_id, day)
    ) WITHOUT ROWID;
    )sql",
    // Tokens name the password generation they were issued under, so a reset ends every session.
    R"sql(
    ALTER TABLE companies ADD COLUMN password_generation INTEGER NOT NULL DEFAULT 0;
    )sql",
    // A new reset link or password ends the account's links, found by account.
    R"sql(
    CREATE INDEX password_resets_by_company ON password_resets(company_id);
    )sql",
    // Projects are listed oldest first: read in that order from an index, not sorted each time.
    R"sql(
    CREATE INDEX projects_by_company ON projects(company_id, created);
    )sql",
};

// The four scripts above make this 4; appending a script raises it without a further edit.
constexpr int kCurrentVersion = static_cast<int>(std::size(kMigrations));

int SchemaVersion(DbSession& connection) {
    // SQLite keeps this number in the database file and starts it at 0, so a new file runs every
    // script.
    Rows rows = connection.Query("PRAGMA user_version");
    return rows.Next() ? static_cast<int>(rows.Int(0)) : 0;
}

}  // namespace

void Migrate(DbSession& connection) {
    // The write lock is taken before the version is read. Otherwise two processes starting
    // together could both see the old version and run the same scripts; this way the second one
    // waits and then reads the version the first one left.
    WriteTransaction transaction(connection);
    const int version = SchemaVersion(connection);
    // Stops an older server from working on tables it does not know. The throw ends the
    // transaction with nothing changed.
    if (version > kCurrentVersion) {
        throw std::runtime_error("the database has schema version " + std::to_string(version) +
                                 ", newer than this tuvo-server knows (" +
                                 std::to_string(kCurrentVersion) + ")");
    }
    // The version counts the scripts already run, so it is also the index of the next: version 2
    // runs entries 2 and 3, version 4 runs none.
    for (int next = version; next < kCurrentVersion; ++next) {
        // A script must not hold a BEGIN or COMMIT, as it runs inside the transaction above.
        // SQLite can roll back CREATE and ALTER TABLE too.
        connection.ExecuteScript(kMigrations[next]);
    }
    // A database that is already current is left unwritten.
    if (version != kCurrentVersion) {
        connection.ExecuteScript(
            ("PRAGMA user_version = " + std::to_string(kCurrentVersion)).c_str());
    }
    // Without this the destructor would roll back all of the above.
    transaction.Commit();
}

}  // namespace tuvo::server
