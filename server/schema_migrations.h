// The database schema as an ordered list of numbered migrations, and the code
// that brings a database to the newest one. The "schema_version" table records
// each migration applied; migration 1 is the schema the server first shipped
// with, written so that it also adopts a database made before versions were
// recorded. Each migration runs in a transaction of its own together with its
// version row, so a failed migration leaves the database at the version before.
// Migrations are only ever appended: an applied one is never edited.
//
// Must not depend on HTTP, the storage interface or one SQL engine's dialect
// (both SQLite and PostgreSQL run the same text).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/result.h"
#include "server/sql_connection.h"

namespace server {

struct SchemaMigration {
    int version = 0;        // 1, 2, 3 ... in order, without gaps
    std::string_view sql;   // one or more statements
};

// The server's migrations, oldest first.
const std::vector<SchemaMigration>& SchemaMigrations();

// The highest version recorded in the database; 0 when none is.
engine::Result<int> SchemaVersion(SqlConnection& connection);

// Applies every migration of `migrations` the database lacks and returns the
// version reached. Fails, applying nothing, when the database records a version
// newer than the last of `migrations` (made by a newer server) or the list is
// not numbered 1, 2, 3 ...; fails at the first migration that does not run.
engine::Result<int> MigrateSchema(SqlConnection& connection, const std::vector<SchemaMigration>& migrations,
                                  int64_t nowMs);

}  // namespace server
