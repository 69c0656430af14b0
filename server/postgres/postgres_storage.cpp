// libpq connections with text parameters and text results. Each connection
// prepares a statement the first time its text comes and runs it by name from
// then on, so the server parses and plans it once per connection.
#include "server/postgres/postgres_storage.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/sql_storage.h"

namespace server {
namespace {

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& conninfo) {
        conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            conn = nullptr;
            throw SqlError("postgres connect: " + message, false);
        }
        PQclear(PQexec(conn, "SET client_min_messages TO warning"));
    }
    ~PostgresConnection() override { PQfinish(conn); }

    SqlResult Execute(std::string_view sql, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (std::holds_alternative<int64_t>(params[i])) {
                texts[i] = std::to_string(std::get<int64_t>(params[i]));
                values[i] = texts[i].c_str();
            } else if (std::holds_alternative<std::string>(params[i])) {
                texts[i] = std::get<std::string>(params[i]);
                values[i] = texts[i].c_str();
            }
        }
        const std::string& name = Prepared(sql, static_cast<int>(params.size()));
        Result res(PQexecPrepared(conn, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0),
                   PQclear);
        return Collect(res.get());
    }

    void ExecuteScript(std::string_view sql) override {
        std::string text(sql);
        Result res(PQexec(conn, text.c_str()), PQclear);
        Collect(res.get());
    }

    void Begin() override { ExecuteScript("BEGIN"); }
    void BeginSchemaChange() override {
        // Any fixed number will do, as long as every server uses the same one.
        ExecuteScript("BEGIN; SELECT pg_advisory_xact_lock(7400913)");
    }
    void Commit() override { ExecuteScript("COMMIT"); }
    void Rollback() override { ExecuteScript("ROLLBACK"); }
    std::string IntegrityCheck() override {
        Execute("SELECT count(*) FROM paintings", {});
        return "ok";
    }

private:
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

    // The name of the statement of this text on this connection, prepared on
    // first use. A prepared statement outlives a rolled-back transaction; one
    // whose preparation failed is not kept, so it is tried again next time.
    const std::string& Prepared(std::string_view sql, int paramCount) {
        auto it = statements.find(sql);
        if (it != statements.end()) return it->second;
        std::string name = "s" + std::to_string(statements.size());
        std::string text(sql);
        Result res(PQprepare(conn, name.c_str(), text.c_str(), paramCount, nullptr), PQclear);
        Collect(res.get());
        return statements.emplace(std::move(text), std::move(name)).first->second;
    }

    SqlResult Collect(PGresult* res) {
        ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            bool unique = state && std::string(state) == "23505";
            std::string message = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
            throw SqlError("postgres: " + message, unique);
        }
        SqlResult result;
        int rows = PQntuples(res), columns = PQnfields(res);
        result.rows.resize(rows);
        for (int r = 0; r < rows; ++r) {
            result.rows[r].values.resize(columns);
            for (int c = 0; c < columns; ++c) {
                if (!PQgetisnull(res, r, c))
                    result.rows[r].values[c] = std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c));
            }
        }
        const char* tuples = PQcmdTuples(res);
        result.changes = tuples && *tuples ? std::atoll(tuples) : 0;
        return result;
    }

    PGconn* conn = nullptr;
    // Found by the SQL text as it comes, without copying it for every statement.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> statements;
};

// Per server process: several processes share the database's connection
// limit (100 by default), so each takes a modest share; the writer is one of them.
constexpr size_t POSTGRES_CONNECTIONS = 16;

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgresConnection(const std::string& conninfo) {
    return std::make_unique<PostgresConnection>(conninfo);
}

std::unique_ptr<Storage> MakePostgresStorage(const std::string& conninfo, const UserIdKey& userIdKey) {
    return std::make_unique<SqlStorage>("postgres", [conninfo] { return OpenPostgresConnection(conninfo); },
                                        userIdKey, POSTGRES_CONNECTIONS);
}

}  // namespace server
