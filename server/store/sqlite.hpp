#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tuvo::server {

class SqlError : public std::runtime_error {
  public:
    SqlError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    bool IsConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }
    // The disk (or the database's size limit) had no room for a write.
    bool IsFull() const { return (code_ & 0xff) == SQLITE_FULL; }

  private:
    int code_;
};

// The rows of one running query. The statement is reset when the Rows object goes away, so
// a cached statement is ready for its next use.
class Rows {
  public:
    explicit Rows(sqlite3_stmt* statement) : statement_(statement) {}
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows();

    bool Next();
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const;
    // The text in SQLite's own buffer, valid until the next step or the end of the query.
    std::string_view View(int column) const;
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

  private:
    sqlite3_stmt* statement_;
};

// One SQLite connection with its prepared statements, used by one thread at a time. Values are
// always bound as parameters, never spliced into the SQL text.
class DbSession {
  public:
    DbSession(const std::string& path, std::mutex& write_lock);
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;
    ~DbSession();

    template <typename... Args>
    Rows Query(std::string_view sql, const Args&... args) {
        sqlite3_stmt* statement = Prepare(sql);
        int index = 0;
        (Bind(statement, ++index, args), ...);
        return Rows(statement);
    }

    // Runs a statement that returns no rows; gives the number of rows it changed.
    template <typename... Args>
    int Execute(std::string_view sql, const Args&... args) {
        Rows rows = Query(sql, args...);
        rows.Next();
        return sqlite3_changes(db_);
    }

    void ExecuteScript(const char* sql);
    // Abandons the open transaction; used on the error path, so it never throws.
    void RollBack() noexcept;
    std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    // Frees the pages this connection keeps cached from earlier reads.
    void ReleaseCache() { sqlite3_db_release_memory(db_); }
    std::mutex& WriteLock() { return write_lock_; }

  private:
    sqlite3_stmt* Prepare(std::string_view sql);
    void Bind(sqlite3_stmt* statement, int index, std::int64_t value);
    void Bind(sqlite3_stmt* statement, int index, int value) {
        Bind(statement, index, static_cast<std::int64_t>(value));
    }
    void Bind(sqlite3_stmt* statement, int index, std::string_view value);
    void Bind(sqlite3_stmt* statement, int index, const std::string& value) {
        Bind(statement, index, std::string_view(value));
    }
    void Bind(sqlite3_stmt* statement, int index, const char* value) {
        Bind(statement, index, std::string_view(value));
    }

    sqlite3* db_ = nullptr;
    std::mutex& write_lock_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// Writes from this process are serialised by one lock held for the whole transaction, so
// threads never spin on SQLite's busy handler; other processes (the administration
// subcommands) are covered by the busy timeout. Rolls back unless committed.
class WriteTransaction {
  public:
    explicit WriteTransaction(DbSession& connection);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction();

    void Commit();

  private:
    DbSession& connection_;
    std::unique_lock<std::mutex> lock_;
    bool open_ = true;
};

// The database file and a pool of connections: a request borrows one for its duration.
class Database {
  public:
    // Opens (creating it readable by the owner only) and migrates the database.
    explicit Database(std::string path);

    class Lease {
      public:
        Lease(Database& database, std::unique_ptr<DbSession> connection)
            : database_(database), connection_(std::move(connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { database_.Return(std::move(connection_)); }
        DbSession& operator*() const { return *connection_; }
        DbSession* operator->() const { return connection_.get(); }

      private:
        Database& database_;
        std::unique_ptr<DbSession> connection_;
    };

    Lease Connect();

  private:
    void Return(std::unique_ptr<DbSession> connection);

    std::string path_;
    std::mutex write_lock_;
    std::mutex pool_lock_;
    std::vector<std::unique_ptr<DbSession>> idle_;
};

}  // namespace tuvo::server
