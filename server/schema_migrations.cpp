// The migrations and their runner.
#include "server/schema_migrations.h"

#include <string>

namespace server {
namespace {

// The schema before versions were recorded. "IF NOT EXISTS" lets it adopt a
// database that already has these tables.
constexpr std::string_view MIGRATION_1 = R"SQL(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created BIGINT NOT NULL,
  last_checked_feed BIGINT NOT NULL DEFAULT 0,
  moderator_message TEXT NOT NULL DEFAULT '',
  max_likes INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  game_id TEXT NOT NULL,
  issued_number BIGINT NOT NULL,
  valid_until BIGINT NOT NULL,
  created BIGINT NOT NULL,
  user_id TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS sessions_valid ON sessions(valid_until);
CREATE TABLE IF NOT EXISTS paintings (
  id TEXT PRIMARY KEY,
  step INTEGER NOT NULL,
  theme TEXT NOT NULL DEFAULT '',
  image_hash TEXT NOT NULL,
  original_hash TEXT NOT NULL,
  parent_id TEXT NOT NULL DEFAULT '',
  creator1_id TEXT NOT NULL DEFAULT '',
  creator2_id TEXT NOT NULL DEFAULT '',
  is_sample INTEGER NOT NULL DEFAULT 0,
  created BIGINT NOT NULL,
  updated BIGINT NOT NULL,
  likes INTEGER NOT NULL DEFAULT 0,
  reports INTEGER NOT NULL DEFAULT 0,
  hidden INTEGER NOT NULL DEFAULT 0,
  completed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS paintings_new ON paintings(step, hidden, created);
CREATE INDEX IF NOT EXISTS paintings_top ON paintings(step, hidden, likes);
CREATE INDEX IF NOT EXISTS paintings_c1 ON paintings(creator1_id);
CREATE INDEX IF NOT EXISTS paintings_c2 ON paintings(creator2_id);
CREATE TABLE IF NOT EXISTS likes (
  painting_id TEXT NOT NULL,
  voter TEXT NOT NULL,
  user_id TEXT NOT NULL DEFAULT '',
  created BIGINT NOT NULL,
  removed_from_list INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (painting_id, voter)
);
CREATE INDEX IF NOT EXISTS likes_user ON likes(user_id, created);
CREATE TABLE IF NOT EXISTS reports (
  painting_id TEXT NOT NULL,
  voter TEXT NOT NULL,
  created BIGINT NOT NULL,
  PRIMARY KEY (painting_id, voter)
);
CREATE TABLE IF NOT EXISTS drafts (
  user_id TEXT NOT NULL,
  slot INTEGER NOT NULL,
  draft_key TEXT NOT NULL UNIQUE,
  image_hash TEXT NOT NULL DEFAULT '',
  painting_id TEXT NOT NULL DEFAULT '',
  updated BIGINT NOT NULL,
  PRIMARY KEY (user_id, slot)
);
CREATE TABLE IF NOT EXISTS themes (
  id TEXT PRIMARY KEY,
  weekly INTEGER NOT NULL DEFAULT 1,
  start_ms BIGINT NOT NULL,
  end_ms BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS login_failures (
  fail_key TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS login_failures_key ON login_failures(fail_key, at);
)SQL";

// Reports from accounts and from sessions without a user are counted apart:
// only the first hide a painting. Reports made so far are sorted by their voter
// key ("u:" for an account); paintings already hidden stay hidden for a
// moderator to judge.
constexpr std::string_view MIGRATION_2 = R"SQL(
ALTER TABLE paintings ADD COLUMN anonymous_reports INTEGER NOT NULL DEFAULT 0;
UPDATE paintings SET
  anonymous_reports = (SELECT COUNT(*) FROM reports r WHERE r.painting_id = paintings.id AND r.voter NOT LIKE 'u:%'),
  reports = (SELECT COUNT(*) FROM reports r WHERE r.painting_id = paintings.id AND r.voter LIKE 'u:%')
WHERE reports > 0;
)SQL";

// Lookups by image hash, so a replaced draft can tell at once whether anything
// else still shows its old image.
constexpr std::string_view MIGRATION_IMAGE_HASH_INDEXES = R"SQL(
CREATE INDEX IF NOT EXISTS paintings_image_hash ON paintings(image_hash);
CREATE INDEX IF NOT EXISTS paintings_original_hash ON paintings(original_hash);
CREATE INDEX IF NOT EXISTS drafts_image_hash ON drafts(image_hash);
)SQL";

// Users get an internal key (their row number) that every other table refers to
// them by, in place of the secret user id. The id moves to "pending_id", which
// the storage, holding the server key, turns into a keyed hash ("id_hash") and a
// wrapped copy as soon as the migration is done (SqlStorage::ProtectClearUserIds);
// the owner's next log-in seals it under the password ("sealed_id").
// "user_id_key_check" holds a hash made with the key, so that a server started
// with another key is refused instead of finding nobody.
constexpr std::string_view MIGRATION_USER_KEYS = R"SQL(
ALTER TABLE users ADD COLUMN id_hash TEXT;
ALTER TABLE users ADD COLUMN sealed_id TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN pending_id TEXT NOT NULL DEFAULT '';
CREATE TABLE user_key_map (old_id TEXT PRIMARY KEY, new_key TEXT NOT NULL);
INSERT INTO user_key_map (old_id, new_key)
  SELECT id, CAST(ROW_NUMBER() OVER (ORDER BY created, id) AS TEXT) FROM users;
UPDATE users SET pending_id = id, id = (SELECT m.new_key FROM user_key_map m WHERE m.old_id = users.id);
UPDATE paintings SET creator1_id = COALESCE((SELECT m.new_key FROM user_key_map m WHERE m.old_id = paintings.creator1_id), '')
  WHERE creator1_id <> '';
UPDATE paintings SET creator2_id = COALESCE((SELECT m.new_key FROM user_key_map m WHERE m.old_id = paintings.creator2_id), '')
  WHERE creator2_id <> '';
UPDATE likes SET user_id = COALESCE((SELECT m.new_key FROM user_key_map m WHERE m.old_id = likes.user_id), '')
  WHERE user_id <> '';
UPDATE likes SET voter = 'u:' || (SELECT m.new_key FROM user_key_map m WHERE m.old_id = SUBSTR(likes.voter, 3))
  WHERE voter LIKE 'u:%' AND EXISTS (SELECT 1 FROM user_key_map m WHERE m.old_id = SUBSTR(likes.voter, 3));
UPDATE reports SET voter = 'u:' || (SELECT m.new_key FROM user_key_map m WHERE m.old_id = SUBSTR(reports.voter, 3))
  WHERE voter LIKE 'u:%' AND EXISTS (SELECT 1 FROM user_key_map m WHERE m.old_id = SUBSTR(reports.voter, 3));
DELETE FROM drafts WHERE NOT EXISTS (SELECT 1 FROM user_key_map m WHERE m.old_id = drafts.user_id);
UPDATE drafts SET user_id = (SELECT m.new_key FROM user_key_map m WHERE m.old_id = drafts.user_id);
UPDATE sessions SET user_id = COALESCE((SELECT m.new_key FROM user_key_map m WHERE m.old_id = sessions.user_id), '')
  WHERE user_id <> '';
DROP TABLE user_key_map;
CREATE UNIQUE INDEX users_id_hash ON users(id_hash);
CREATE TABLE user_id_key_check (check_hash TEXT NOT NULL);
)SQL";

// Login attempts counted per e-mail and address, and per e-mail: one row per key,
// updated in place, so the count and its limit are checked in one statement.
constexpr std::string_view MIGRATION_LOGIN_ATTEMPTS = R"SQL(
CREATE TABLE IF NOT EXISTS login_attempts (
  attempt_key TEXT PRIMARY KEY,
  window_start BIGINT NOT NULL,
  attempts INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS login_attempts_window ON login_attempts(window_start);
)SQL";

// How each painting was made, for replays: the blob's hash in the image store.
constexpr std::string_view MIGRATION_STROKE_LOGS = R"SQL(
CREATE TABLE IF NOT EXISTS stroke_logs (
  painting_id TEXT PRIMARY KEY,
  log_hash TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS stroke_logs_hash ON stroke_logs(log_hash);
)SQL";

constexpr std::string_view VERSION_TABLE =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied BIGINT NOT NULL)";

engine::Error Failure(const std::string& message) { return engine::Error::Make(engine::ErrorKind::Failed, message); }

// The recorded version, read inside the caller's transaction.
int ReadVersion(SqlConnection& c) {
    auto result = c.Execute("SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
    return result.rows.empty() ? 0 : static_cast<int>(result.rows[0].Int(0));
}

}  // namespace

const std::vector<SchemaMigration>& SchemaMigrations() {
    static const std::vector<SchemaMigration> migrations = {
        {1, MIGRATION_1},
        {2, MIGRATION_2},
        {3, MIGRATION_IMAGE_HASH_INDEXES},
        {4, MIGRATION_USER_KEYS},
        {5, MIGRATION_LOGIN_ATTEMPTS},
        {6, MIGRATION_STROKE_LOGS},
    };
    return migrations;
}

engine::Result<int> SchemaVersion(SqlConnection& connection) {
    try {
        return ReadVersion(connection);
    } catch (const SqlError&) {
        return 0;  // no version table: nothing recorded
    }
}

engine::Result<int> MigrateSchema(SqlConnection& connection, const std::vector<SchemaMigration>& migrations,
                                  int64_t nowMs) {
    for (size_t i = 0; i < migrations.size(); ++i) {
        if (migrations[i].version != static_cast<int>(i + 1))
            return Failure("schema migrations are not numbered 1, 2, 3 ...");
    }
    const int latest = static_cast<int>(migrations.size());
    while (true) {
        // The version is read under the schema lock, so two servers starting at
        // once on one database apply each migration once.
        int version = 0;
        try {
            SqlTransaction tx(connection, SqlTransaction::SchemaChange);
            connection.ExecuteScript(VERSION_TABLE);
            version = ReadVersion(connection);
            if (version > latest) {
                return Failure("the database has schema version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(latest));
            }
            if (version == latest) {
                tx.Commit();
                return latest;
            }
            const SchemaMigration& next = migrations[static_cast<size_t>(version)];
            connection.ExecuteScript(next.sql);
            connection.Execute("INSERT INTO schema_version (version, applied) VALUES ($1, $2)",
                               {int64_t{next.version}, nowMs});
            tx.Commit();
        } catch (const SqlError& e) {
            return Failure("schema migration " + std::to_string(version + 1) + " failed: " + e.what());
        }
    }
}

}  // namespace server
