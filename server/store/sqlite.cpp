/*
 * Wraps SQLite in sessions, result rows and write transactions, and turns its error codes into
 * exceptions. Database prepares the file once, then lends sessions from a pool of idle ones,
 * opening another when the pool is empty. A session caches its prepared statements and belongs to
 * one thread at a time, as it is opened without SQLite's own mutex. Writers share a single mutex,
 * so within the process they queue there before they reach SQLite's file lock.
 */
#include "server/store/sqlite.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/store/schema.hpp"

namespace tuvo::server {

namespace {

[[noreturn]] void Fail(sqlite3* db, int code) {
    // sqlite3_errmsg describes the latest call on the connection, so no other call may come
    // between the failure and this.
    throw SqlError(code,
                   std::string("database: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK) Fail(db, code);
}

// The database holds the key secrets and the token signing secret: only its owner may read it.
void CreateOwnerOnly(const std::string& path) {
    // Sessions open without SQLITE_OPEN_CREATE, so the file has to exist first. There is no
    // O_TRUNC: existing data stays.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    // The mode given to open affects new files only; this restricts an existing one as well.
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!restricted)
        throw std::runtime_error("cannot restrict " + path + ": " + std::strerror(errno));
}

}  // namespace

Rows::~Rows() {
    // The statement returns to use from the cache. Left unreset, it could hold its read
    // transaction open.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Rows::Next() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    Fail(sqlite3_db_handle(statement_), code);
}

std::string Rows::Text(int column) const {
    return std::string(View(column));
}

std::string_view Rows::View(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // Ask for the size after the text, since fetching the text may convert the value and change
    // its length. The view ends with the next step or reset.
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text), size) : std::string_view();
}

DbSession::DbSession(const std::string& path, std::mutex& write_lock) : write_lock_(write_lock) {
    const int code =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = sqlite3_errstr(code);
        // A failed open can still leave a handle to close; closing null does nothing.
        sqlite3_close(db_);
        throw SqlError(code, "database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    Check(db_, sqlite3_busy_timeout(db_, 5000));
    // WAL lets readers run beside the one writer; NORMAL syncs at checkpoints, which keeps
    // every committed write across a crash of the service.
    ExecuteScript(
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
}

DbSession::~DbSession() {
    // sqlite3_close refuses a connection that still has statements.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void DbSession::ExecuteScript(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqlError(code, "database: " + text);
    }
}

void DbSession::RollBack() noexcept {
    // The result is ignored: after some errors SQLite has already rolled back by itself.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

sqlite3_stmt* DbSession::Prepare(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    // Equal SQL text gives the same statement, so two overlapping uses in one session would
    // disturb each other.
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    Check(db_, sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    statements_.emplace(std::string(sql), statement);
    return statement;
}

void DbSession::Bind(sqlite3_stmt* statement, int index, std::int64_t value) {
    Check(db_, sqlite3_bind_int64(statement, index, value));
}

void DbSession::Bind(sqlite3_stmt* statement, int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the
    // statement runs.
    Check(db_, sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT));
}

WriteTransaction::WriteTransaction(DbSession& connection)
    : connection_(connection), lock_(connection.WriteLock()) {
    // IMMEDIATE takes SQLite's write lock now, not at the first write, where a transaction that
    // had already read could fail.
    connection_.Execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    // Runs before the members are destroyed, so the mutex is still held during the rollback.
    if (open_) connection_.RollBack();
}

void WriteTransaction::Commit() {
    connection_.Execute("COMMIT");
    // Reached only if COMMIT succeeded; if it throws, the destructor rolls back.
    open_ = false;
}

Database::Database(std::string path) : path_(std::move(path)) {
    // The file must be there before the first session opens, and the schema current before
    // sessions are lent out.
    CreateOwnerOnly(path_);
    Migrate(*Connect());
}

Database::Lease Database::Connect() {
    {
        std::lock_guard lock(pool_lock_);
        if (!idle_.empty()) {
            // The session returned last goes out first, with its statements already prepared.
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    return Lease(*this, std::make_unique<DbSession>(path_, write_lock_));
}

void Database::Return(std::unique_ptr<DbSession> connection) {
    std::lock_guard lock(pool_lock_);
    // Nothing trims the pool.
    idle_.push_back(std::move(connection));
}

}  // namespace tuvo::server
