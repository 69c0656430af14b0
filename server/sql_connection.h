// A database connection as the SQL storage needs it: parameterised statements
// only (values never become SQL text), numbered parameters written "$1", "$2" ...
// in the SQL of both engines, every result value as text or null. Errors throw
// SqlError. One connection serves one thread at a time; SqlPool hands them out.
//
// Must not depend on HTTP, the image store or anything of the engine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::monostate, int64_t, std::string>;

struct SqlError : std::runtime_error {
    SqlError(const std::string& message, bool unique) : std::runtime_error(message), uniqueViolation(unique) {}
    bool uniqueViolation = false;
};

struct SqlRow {
    std::vector<std::optional<std::string>> values;
    const std::string& Text(size_t i) const;  // empty for null
    int64_t Int(size_t i) const;              // 0 for null
};

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t changes = 0;  // rows written by an INSERT, UPDATE or DELETE
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlResult Execute(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    virtual void ExecuteScript(std::string_view sql) = 0;
    // Starts a write transaction (SQLite takes the write lock at once).
    virtual void Begin() = 0;
    // Starts a transaction that changes the schema, holding off every other
    // connection's schema change until it ends (SQLite's write lock does that;
    // PostgreSQL takes an advisory lock).
    virtual void BeginSchemaChange() { Begin(); }
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual std::string IntegrityCheck() = 0;
};

// Rolls back unless committed.
class SqlTransaction {
public:
    enum Kind { Write, SchemaChange };
    explicit SqlTransaction(SqlConnection& c, Kind kind = Write) : connection(c) {
        if (kind == SchemaChange) connection.BeginSchemaChange();
        else connection.Begin();
    }
    ~SqlTransaction() {
        if (!done) {
            try {
                connection.Rollback();
            } catch (...) {
            }
        }
    }
    void Commit() {
        connection.Commit();
        done = true;
    }

private:
    SqlConnection& connection;
    bool done = false;
};

// At most `maxOpen` connections are open at once (a database serves only so
// many); a thread wanting one more waits for one to come back. A thread holds
// one lease at a time, so waiting cannot deadlock.
class SqlPool {
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;
    explicit SqlPool(Opener opener, size_t maxOpen = 64)
        : open(std::move(opener)), maxOpen(maxOpen > 0 ? maxOpen : 1) {}

    class Lease {
    public:
        Lease(SqlPool& p, std::unique_ptr<SqlConnection> c) : pool(&p), connection(std::move(c)) {}
        Lease(Lease&&) = default;
        ~Lease() {
            if (connection) pool->Return(std::move(connection));
        }
        SqlConnection& operator*() { return *connection; }
        SqlConnection* operator->() { return connection.get(); }
        // A connection that failed mid-transaction is not reused.
        void Discard() {
            if (!connection) return;
            connection.reset();
            pool->Closed();
        }

    private:
        SqlPool* pool;
        std::unique_ptr<SqlConnection> connection;
    };

    Lease Acquire();

private:
    void Return(std::unique_ptr<SqlConnection> connection);
    void Closed();
    Opener open;
    size_t maxOpen;
    std::mutex mutex;
    std::condition_variable returned;
    size_t opened = 0;  // idle ones and leased ones
    std::vector<std::unique_ptr<SqlConnection>> idle;
};

}  // namespace server
