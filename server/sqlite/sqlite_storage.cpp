// SQLite connections: prepared statements cached per connection, "$N"
// parameters rewritten to SQLite's "?N".
#include "server/sqlite/sqlite_storage.h"

#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "engine/base/private_files.h"
#include "server/sql_storage.h"

namespace server {
namespace {

// Log pages after which a commit folds the log in itself (some 40 MB).
constexpr int WAL_BACKSTOP_PAGES = 10000;
// The writing connection's page cache: 64 MiB (SQLite reads a negative size as KiB).
constexpr int WRITER_CACHE_SIZE = -65536;
// How often the upkeep folds the log in; it never waits for the writer.
constexpr int64_t CHECKPOINT_PERIOD_MS = 100;

std::string RewriteParameters(std::string_view sql) {
    std::string out(sql);
    for (char& c : out) {
        if (c == '$') c = '?';
    }
    return out;
}

// SQLite counts every allocation of every connection under one process-wide
// mutex unless told not to; with dozens of reader connections beside the
// writer that lock is what the writer waits on most. Only possible before the
// library starts, so it is done before the first connection opens.
void TurnOffAllocationCounts() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        TurnOffAllocationCounts();
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : "cannot open database";
            sqlite3_close(db);
            db = nullptr;
            throw SqlError("sqlite open " + path + ": " + message, false);
        }
        sqlite3_busy_timeout(db, 15000);
        // secure_delete: bytes a write replaces are zeroed, so an overwritten secret
        // does not linger in free space of the file. The log is folded into the
        // database by the store's upkeep, off the writer's path; a committing
        // connection does it itself only once the log is far behind.
        ExecuteScript(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA secure_delete=ON; "
            "PRAGMA wal_autocheckpoint=" +
            std::to_string(WAL_BACKSTOP_PAGES) + ";");
    }

    ~SqliteConnection() override {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    SqlResult Execute(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepare(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i) {
            int index = static_cast<int>(i + 1);
            if (std::holds_alternative<int64_t>(params[i])) {
                sqlite3_bind_int64(statement, index, std::get<int64_t>(params[i]));
            } else if (std::holds_alternative<std::string>(params[i])) {
                const std::string& text = std::get<std::string>(params[i]);
                sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(statement, index);
            }
        }
        SqlResult result;
        while (true) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                SqlRow row;
                int columns = sqlite3_column_count(statement);
                row.values.resize(columns);
                for (int c = 0; c < columns; ++c) {
                    if (sqlite3_column_type(statement, c) == SQLITE_NULL) continue;
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.values[c] = std::string(text, sqlite3_column_bytes(statement, c));
                }
                result.rows.push_back(std::move(row));
            } else if (rc == SQLITE_DONE) {
                break;
            } else {
                std::string message = sqlite3_errmsg(db);
                bool unique = sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE ||
                              sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_PRIMARYKEY;
                sqlite3_reset(statement);
                throw SqlError("sqlite: " + message, unique);
            }
        }
        result.changes = sqlite3_changes(db);
        sqlite3_reset(statement);
        return result;
    }

    void ExecuteScript(std::string_view sql) override {
        char* error = nullptr;
        std::string text(sql);
        if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "error";
            sqlite3_free(error);
            throw SqlError("sqlite: " + message, false);
        }
    }

    void Begin() override {
        // Only the store's writer begins transactions. Its cache stays valid
        // from one commit to the next (no other connection writes), and the
        // pages of the likes index a storm touches are spread all over it: a
        // larger cache keeps them off the disk. Readers keep the default, since
        // every commit empties their caches anyway.
        if (!writerCache) {
            ExecuteScript("PRAGMA cache_size=" + std::to_string(WRITER_CACHE_SIZE));
            writerCache = true;
        }
        ExecuteScript("BEGIN IMMEDIATE");
    }
    void Commit() override { ExecuteScript("COMMIT"); }
    void Rollback() override { ExecuteScript("ROLLBACK"); }

    std::string IntegrityCheck() override {
        auto result = Execute("PRAGMA integrity_check", {});
        if (result.rows.empty()) return "no answer";
        return result.rows[0].Text(0);
    }

private:
    sqlite3_stmt* Prepare(std::string_view sql) {
        auto it = statements.find(sql);
        if (it != statements.end()) return it->second;
        std::string key(sql);
        std::string rewritten = RewriteParameters(sql);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, rewritten.c_str(), static_cast<int>(rewritten.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw SqlError(std::string("sqlite prepare: ") + sqlite3_errmsg(db), false);
        statements.emplace(std::move(key), statement);
        return statement;
    }

    sqlite3* db = nullptr;
    bool writerCache = false;
    // Found by the SQL text as it comes, without copying it for every statement.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements;
};

constexpr size_t SQLITE_CONNECTIONS = 64;

}  // namespace

std::unique_ptr<SqlConnection> OpenSqliteConnection(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

std::unique_ptr<Storage> MakeSqliteStorage(const std::string& path, const UserIdKey& userIdKey) {
    // Done once, before any connection: SQLite gives the -wal and -shm files the main
    // file's mode. A failure shows up as SQLite's own when the first connection opens.
    engine::PreparePrivateDatabaseFile(path);
    // Readers of a local file: as many as the handler threads can use at once.
    SqlUpkeep checkpoints{CHECKPOINT_PERIOD_MS,
                          [](SqlConnection& c) { c.Execute("PRAGMA wal_checkpoint(PASSIVE)", {}); }};
    return std::make_unique<SqlStorage>("sqlite", [path] { return OpenSqliteConnection(path); }, userIdKey,
                                        SQLITE_CONNECTIONS, std::move(checkpoints));
}

}  // namespace server
