// PostgreSQL storage through libpq, for hosts that outgrow one machine: several
// server processes can share one database. Connections are pooled; statements
// are sent with their parameters apart from the SQL text.
#pragma once

#include <memory>
#include <string>

#include "server/sql_connection.h"
#include "server/storage.h"
#include "server/user_identity.h"

namespace server {

std::unique_ptr<SqlConnection> OpenPostgresConnection(const std::string& conninfo);
// Connects with `conninfo` (libpq syntax) and brings the schema to the newest
// migration (schema_migrations.h); throws SqlError when it cannot. `userIdKey`
// keys the user id hash (user_identity.h) and must stay the same for the database.
std::unique_ptr<Storage> MakePostgresStorage(const std::string& conninfo, const UserIdKey& userIdKey);

}  // namespace server
