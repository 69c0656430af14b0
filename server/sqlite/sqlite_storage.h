// SQLite storage: the default engine. One database file in the data directory,
// in WAL mode with synchronous=FULL, so a committed write survives a crash or a
// power cut before its reply goes out. Connections are pooled, one per thread
// at a time; writers take the lock at the start of their transaction.
#pragma once

#include <memory>
#include <string>

#include "server/sql_connection.h"
#include "server/storage.h"
#include "server/user_identity.h"

namespace server {

std::unique_ptr<SqlConnection> OpenSqliteConnection(const std::string& path);
// Opens (and creates) the database at `path` and brings its schema to the
// newest migration (schema_migrations.h); throws SqlError when it cannot. `userIdKey`
// keys the user id hash (user_identity.h) and must stay the same for the database.
std::unique_ptr<Storage> MakeSqliteStorage(const std::string& path, const UserIdKey& userIdKey);

}  // namespace server
