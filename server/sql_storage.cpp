// Statements of the SQL storage. Every value travels as a parameter; the only
// text put together here is fixed fragments chosen by code.
#include "server/sql_storage.h"

#include <chrono>
#include <future>
#include <memory>

#include "server/schema_migrations.h"

namespace server {
namespace {

// The column order is a contract with ReadPainting, which reads by position: a new column goes at
// the end here and there. The left joins keep paintings whose creator is empty or unknown, with ''
// as username and 0 as best like count. The text stops before WHERE and ends in a space, so that
// callers can append a condition or one more join.
constexpr const char* PAINTING_COLUMNS =
    "SELECT p.id, p.step, p.theme, p.image_hash, p.original_hash, p.parent_id, p.creator1_id, p.creator2_id, "
    "p.is_sample, p.created, p.updated, p.likes, p.reports, p.hidden, p.completed, "
    "COALESCE(u1.username, ''), COALESCE(u2.username, ''), COALESCE(u1.max_likes, 0), p.anonymous_reports "
    "FROM paintings p LEFT JOIN users u1 ON u1.id = p.creator1_id LEFT JOIN users u2 ON u2.id = p.creator2_id ";

PaintingRow ReadPainting(const SqlRow& r) {
    PaintingRow p;
    p.id = r.Text(0);
    p.step = static_cast<int>(r.Int(1));
    p.theme = r.Text(2);
    p.imageHash = r.Text(3);
    p.originalHash = r.Text(4);
    p.parentId = r.Text(5);
    p.creator1Id = r.Text(6);
    p.creator2Id = r.Text(7);
    p.isSample = r.Int(8) != 0;
    p.created = r.Int(9);
    p.updated = r.Int(10);
    p.likes = static_cast<int>(r.Int(11));
    p.reports = static_cast<int>(r.Int(12));
    p.hidden = r.Int(13) != 0;
    p.completed = r.Int(14) != 0;
    p.creator1Username = r.Text(15);
    p.creator2Username = r.Text(16);
    // Column 17 comes from the join on the first creator; the second creator's best is not read.
    p.authorMaxLikes = static_cast<int>(r.Int(17));
    p.anonymousReports = static_cast<int>(r.Int(18));
    return p;
}

std::vector<PaintingRow> ReadPaintings(const SqlResult& result) {
    std::vector<PaintingRow> out;
    out.reserve(result.rows.size());
    for (const SqlRow& r : result.rows) out.push_back(ReadPainting(r));
    return out;
}

// Read by position in ReadUser, pending_id being column 9. An account without a hash yet gives ''
// for id_hash.
constexpr const char* USER_COLUMNS =
    "SELECT id, username, email, password_hash, created, last_checked_feed, moderator_message, "
    "COALESCE(id_hash, ''), sealed_id, pending_id FROM users ";

// `unwrap`: opens the id kept wrapped for an account not sealed yet into `publicId`.
std::optional<UserRow> ReadUser(const SqlResult& result, const UserIdentity* unwrap = nullptr) {
    // No row means no such user; with several rows only the first would be read.
    if (result.rows.empty()) return std::nullopt;
    const SqlRow& r = result.rows[0];
    UserRow u;
    u.id = r.Text(0);
    u.username = r.Text(1);
    u.email = r.Text(2);
    u.passwordHash = r.Text(3);
    u.created = r.Int(4);
    u.lastCheckedFeed = r.Int(5);
    u.moderatorMessage = r.Text(6);
    u.idHash = r.Text(7);
    u.sealedId = r.Text(8);
    // Without `unwrap`, or once a sealed id exists, publicId stays empty here and the caller has
    // to know it. A wrapped id that does not open also leaves it empty instead of failing the
    // lookup.
    if (unwrap && u.sealedId.empty() && !r.Text(9).empty()) u.publicId = unwrap->Unwrap(r.Text(9)).value_or("");
    return u;
}

// What the key check of a database hashes.
constexpr const char* KEY_CHECK_TEXT = "user id key check";

// Sign-ups racing for the next internal key on PostgreSQL: the loser tries again.
constexpr int CREATE_USER_ATTEMPTS = 8;

}  // namespace

// Runs `work` on a leased connection and hands back its result; the lease returns the connection
// to the pool on the way out. The return type is deduced, so this template and WithWrite have to
// stand above their callers.
template <class Work>
auto SqlStorage::With(Work&& work) {
    auto lease = pool.Acquire();
    try {
        return work(*lease);
    } catch (...) {
        // After any exception the state of the connection is unknown, so it is closed instead of
        // going back to the pool, and its place becomes free for a new one.
        lease.Discard();
        throw;
    }
}

// Runs `work` through the single writer and carries its result out in an optional, because the
// callback given to Run returns nothing. That rules out void work, which is why some callers
// return 0. As the work may run twice, it should keep its state in local variables; emplace then
// replaces the first run's result.
template <class Work>
auto SqlStorage::WithWrite(Work&& work) {
    std::optional<decltype(work(std::declval<SqlConnection&>()))> result;
    writer.Run([&](SqlConnection& c) { result.emplace(work(c)); });
    return std::move(*result);
}

// The order matters: the schema is migrated before the key check reads its tables, and the upkeep
// thread starts last. A failure in either earlier step thus leaves the constructor with no thread
// running, whose destruction unjoined would end the process.
SqlStorage::SqlStorage(std::string engineName, SqlPool::Opener opener, const UserIdKey& userIdKey,
                       size_t maxConnections, SqlUpkeep upkeepWork)
    : engine(std::move(engineName)),
      identity(userIdKey),
      pool(std::move(opener), maxConnections),
      writer(pool),
      upkeep(std::move(upkeepWork)) {
    // Wall clock time in milliseconds since 1970, handed to the migrations.
    int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    auto migrated = With([now](SqlConnection& c) { return MigrateSchema(c, SchemaMigrations(), now); });
    // MigrateSchema reports failure as a value; turning it into an exception keeps a storage with
    // a half-known schema from existing.
    if (!migrated) throw SqlError(migrated.error().message, false);
    ProtectClearUserIds();
    // Upkeep needs both a positive period and something to run; otherwise no thread is started.
    if (upkeep.periodMs > 0 && upkeep.run) {
        upkeepThread = std::thread([this] {
            std::unique_lock lock(upkeepMutex);
            // The predicate form returns false on a timeout, which runs the upkeep, and true once
            // `stopping` is set, which ends the loop. The first run comes one full period after
            // the start, and the period is the pause between runs, not counting the time a run
            // takes.
            while (!upkeepWake.wait_for(lock, std::chrono::milliseconds(upkeep.periodMs), [&] { return stopping; })) {
                // Released during the run, so that the destructor can set `stopping` without
                // waiting for the database first.
                lock.unlock();
                // An exception leaving the thread function would end the process. A failed run is
                // dropped and the next one comes after another period.
                try {
                    With([&](SqlConnection& c) {
                        upkeep.run(c);
                        return 0;
                    });
                } catch (const std::exception&) {
                }
                // wait_for needs the lock held when it is called again.
                lock.lock();
            }
        });
    }
}

// The flag is set under the mutex the upkeep thread holds while it tests the predicate; otherwise
// the wake-up could fall between the test and the sleep and be lost for a whole period.
SqlStorage::~SqlStorage() {
    {
        std::lock_guard lock(upkeepMutex);
        stopping = true;
    }
    upkeepWake.notify_all();
    // Waits for an upkeep run in progress, which still uses the pool. Without upkeep the thread
    // was never started and is not joinable.
    if (upkeepThread.joinable()) upkeepThread.join();
}

void SqlStorage::ProtectClearUserIds() {
    // A migrated account's id waits under the server key for its owner's next
    // log-in, when the password seals it.
    size_t changed = WithWrite([&](SqlConnection& c) {
        // The hash of a fixed text stands for the key: it shows whether the same key is in use
        // without the key itself being stored in the database.
        const std::string check = identity.Hash(KEY_CHECK_TEXT);
        auto recorded = c.Execute("SELECT check_hash FROM user_id_key_check", {});
        // On a database's first start there is nothing to compare with, so this key becomes the
        // one later starts must match.
        if (recorded.rows.empty()) {
            c.Execute("INSERT INTO user_id_key_check (check_hash) VALUES ($1)", {check});
        } else if (recorded.rows[0].Text(0) != check) {
            // Comes before any user row is touched. Hashes made with another key would match no
            // stored id_hash, so FindUserById would find nobody; the throw stops the storage from
            // opening instead.
            throw SqlError("the user id key is not the one this database was made with", false);
        }
        // A null id_hash marks an account whose pending_id still holds the id in clear. On later
        // starts no such row is left and the loop does nothing.
        auto rows = c.Execute("SELECT id, pending_id FROM users WHERE id_hash IS NULL", {});
        for (const SqlRow& r : rows.rows) {
            // The condition on id_hash is repeated so that a row already converted is not wrapped
            // a second time. Both columns change in one statement, so a row never has its hash
            // while the clear id remains.
            c.Execute("UPDATE users SET id_hash = $2, pending_id = $3 WHERE id = $1 AND id_hash IS NULL",
                      {r.Text(0), identity.Hash(r.Text(1)), identity.Wrap(r.Text(1))});
        }
        // The count decides whether the log has to be emptied. That is done after this write has
        // ended and on a leased connection, as SQLite cannot checkpoint from inside a write
        // transaction.
        return rows.rows.size();
    });
    // The log still holds the pages as they were before; fold it into the
    // database and empty it (secure_delete has cleared the overwritten bytes).
    if (changed > 0 && engine == "sqlite")
        With([](SqlConnection& c) { return c.Execute("PRAGMA wal_checkpoint(TRUNCATE)", {}); });
}

void SqlStorage::CreateSession(const SessionRow& s) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute(
            "INSERT INTO sessions (token_hash, game_id, issued_number, valid_until, created, user_id) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            {s.tokenHash, s.gameId, s.number, s.validUntil, s.created, s.userId});
    });
}

// The left join also finds a session bound to no account, with '' as the user's hash. The expiry
// is not tested here: a session past its time is still returned, with validUntil, until
// DeleteExpiredSessions removes it.
std::optional<SessionRow> SqlStorage::FindSession(const std::string& tokenHash) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute(
            "SELECT s.token_hash, s.game_id, s.issued_number, s.valid_until, s.created, s.user_id, "
            "COALESCE(u.id_hash, '') FROM sessions s LEFT JOIN users u ON u.id = s.user_id "
            "WHERE s.token_hash = $1",
            {tokenHash});
    });
    if (result.rows.empty()) return std::nullopt;
    const SqlRow& r = result.rows[0];
    // Filled by position, so the select list has to keep the order of SessionRow's fields.
    return SessionRow{r.Text(0), r.Text(1), r.Int(2), r.Int(3), r.Int(4), r.Text(5), r.Text(6)};
}

// Attaches an existing session to a user's internal id. An unknown token changes nothing and
// raises no error.
void SqlStorage::BindSession(const std::string& tokenHash, const std::string& userId) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute("UPDATE sessions SET user_id = $2 WHERE token_hash = $1", {tokenHash, userId});
    });
}

void SqlStorage::DeleteSession(const std::string& tokenHash) {
    WithWrite([&](SqlConnection& c) { return c.Execute("DELETE FROM sessions WHERE token_hash = $1", {tokenHash}); });
}

// The comparison is strict: a session valid until exactly `before` stays.
void SqlStorage::DeleteExpiredSessions(int64_t before) {
    WithWrite([&](SqlConnection& c) { return c.Execute("DELETE FROM sessions WHERE valid_until < $1", {before}); });
}

// Expects publicId to be set and fills in idHash and, on success, the internal id in the caller's
// row. publicId itself is not written to the table.
InsertResult SqlStorage::CreateUser(UserRow& u) {
    u.idHash = identity.Hash(u.publicId);
    for (int attempt = 1;; ++attempt) {
        try {
            auto result = WithWrite([&](SqlConnection& c) {
                // The next internal id is the highest one plus one, compared as a number because
                // ids are stored as text: with "9" and "10" present, the text maximum would be "9"
                // and give 10 again, while the cast gives 11. An empty table gives 1. The
                // aggregate yields one row even then, so the insert has a row to write.
                return c.Execute(
                    "INSERT INTO users (id, username, email, password_hash, created, last_checked_feed, "
                    "moderator_message, id_hash, sealed_id) "
                    "SELECT CAST(COALESCE(MAX(CAST(id AS BIGINT)), 0) + 1 AS TEXT), $1, $2, $3, $4, $5, $6, $7, $8 "
                    "FROM users RETURNING id",
                    {u.username, u.email, u.passwordHash, u.created, u.lastCheckedFeed, u.moderatorMessage, u.idHash,
                     u.sealedId});
            });
            if (result.rows.empty()) throw SqlError("user not created", false);
            u.id = result.rows[0].Text(0);
            return InsertResult::Inserted;
        } catch (const SqlError& e) {
            if (!e.uniqueViolation) throw;
            // A unique violation can mean a taken name or email, or another sign-up that got the
            // same internal id first. The lookups tell them apart: if neither finds a user, the
            // insert runs again and computes a new id. The eighth violation ends the loop as a
            // duplicate in any case.
            if (attempt == CREATE_USER_ATTEMPTS || FindUserByUsername(u.username) || FindUserByEmail(u.email))
                return InsertResult::Duplicate;
        }
    }
}

std::string SqlStorage::HashUserId(const std::string& publicId) const { return identity.Hash(publicId); }

// Looks the user up by the keyed hash, as the stored row has no readable public id; the id is
// copied from the argument into the result afterwards. Unlike most methods here, it takes the
// public id, not the internal one.
std::optional<UserRow> SqlStorage::FindUserById(const std::string& publicId) {
    std::string hash = identity.Hash(publicId);
    auto user = ReadUser(
        With([&](SqlConnection& c) { return c.Execute(std::string(USER_COLUMNS) + "WHERE id_hash = $1", {hash}); }));
    if (user) user->publicId = publicId;
    return user;
}

// Passes the identity along, so an account whose id is not sealed yet comes back with publicId
// opened from its wrapped copy. For a sealed account publicId is empty and sealedId is filled.
std::optional<UserRow> SqlStorage::FindUserByEmail(const std::string& email) {
    return ReadUser(
        With([&](SqlConnection& c) { return c.Execute(std::string(USER_COLUMNS) + "WHERE email = $1", {email}); }),
        &identity);
}

// `userId` is the internal id. The wrapped copy is emptied in the same statement that stores the
// sealed id, so the two never overlap and no moment exists with neither.
void SqlStorage::SealUserId(const std::string& userId, const std::string& sealedId) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute("UPDATE users SET sealed_id = $2, pending_id = '' WHERE id = $1", {userId, sealedId});
    });
}

// Does not unwrap: publicId stays empty in the result, whether or not the account is sealed.
std::optional<UserRow> SqlStorage::FindUserByUsername(const std::string& username) {
    return ReadUser(With(
        [&](SqlConnection& c) { return c.Execute(std::string(USER_COLUMNS) + "WHERE username = $1", {username}); }));
}

void SqlStorage::SetLastCheckedFeed(const std::string& userId, int64_t when) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute("UPDATE users SET last_checked_feed = $2 WHERE id = $1", {userId, when});
    });
}

// Adds one row per failure, so LoginFailuresSince can return the times one by one. Rows stay until
// they are cleared by key or pruned by age.
void SqlStorage::RecordLoginFailure(const std::string& key, int64_t when) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute("INSERT INTO login_failures (fail_key, at) VALUES ($1, $2)", {key, when});
    });
}

// `since` itself is included, and the times come oldest first.
std::vector<int64_t> SqlStorage::LoginFailuresSince(const std::string& key, int64_t since) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute("SELECT at FROM login_failures WHERE fail_key = $1 AND at >= $2 ORDER BY at", {key, since});
    });
    std::vector<int64_t> out;
    for (const SqlRow& r : result.rows) out.push_back(r.Int(0));
    return out;
}

void SqlStorage::ClearLoginFailures(const std::string& key) {
    WithWrite([&](SqlConnection& c) { return c.Execute("DELETE FROM login_failures WHERE fail_key = $1", {key}); });
}

void SqlStorage::PruneLoginFailures(int64_t before) {
    WithWrite([&](SqlConnection& c) { return c.Execute("DELETE FROM login_failures WHERE at < $1", {before}); });
}

// One statement both decides and counts, so parallel attempts cannot all pass on the same old
// count. With limit 3, a window of 60000 and the first attempt at 100000, attempts one to three
// return a row and the fourth does not, as 3 < 3 fails. At 160000 the bound $3 is 100000, the
// window counts as closed, and the count restarts at 1.
LoginAttempt SqlStorage::ReserveLoginAttempt(const std::string& key, int64_t now, int64_t windowMs, int limit) {
    // A closed window restarts at `now` with this attempt; an open one counts it
    // only while under the limit. A refused attempt changes nothing and returns no row.
    auto counted = WithWrite([&](SqlConnection& c) {
        return c.Execute(
            "INSERT INTO login_attempts (attempt_key, window_start, attempts) VALUES ($1, $2, 1) "
            "ON CONFLICT (attempt_key) DO UPDATE SET "
            "attempts = CASE WHEN login_attempts.window_start <= $3 THEN 1 ELSE login_attempts.attempts + 1 END, "
            "window_start = CASE WHEN login_attempts.window_start <= $3 THEN $2 ELSE login_attempts.window_start END "
            "WHERE login_attempts.window_start <= $3 OR login_attempts.attempts < $4 "
            "RETURNING attempts",
            {key, now, now - windowMs, int64_t{limit}});
    });
    // A returned row means the attempt was counted and may go ahead; the time is then unused and
    // 0.
    if (!counted.rows.empty()) return {true, 0};
    // Read apart from the refused write, so the row may have been cleared or pruned in between;
    // `now` then stands in for the window's start.
    auto open = With([&](SqlConnection& c) {
        return c.Execute("SELECT window_start FROM login_attempts WHERE attempt_key = $1", {key});
    });
    // The moment the window closes: a start of 100000 with a window of 60000 gives 160000, the
    // first time at which the statement above would restart it.
    return {false, (open.rows.empty() ? now : open.rows[0].Int(0)) + windowMs};
}

// Takes back one reserved attempt and leaves the window's start alone. The count stops at 0, so
// releasing more often than reserving cannot buy extra attempts.
void SqlStorage::ReleaseLoginAttempt(const std::string& key) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute("UPDATE login_attempts SET attempts = attempts - 1 WHERE attempt_key = $1 AND attempts > 0",
                         {key});
    });
}

void SqlStorage::ClearLoginAttempts(const std::string& key) {
    WithWrite([&](SqlConnection& c) { return c.Execute("DELETE FROM login_attempts WHERE attempt_key = $1", {key}); });
}

// Deletes by the start of the window, so `before` has to lie at least one window length back; a
// later value would drop open windows and their counts.
void SqlStorage::PruneLoginAttempts(int64_t before) {
    WithWrite([&](SqlConnection& c) { return c.Execute("DELETE FROM login_attempts WHERE window_start < $1", {before}); });
}

// The new painting and the mark on its parent are one write: if the insert fails, the parent does
// not become completed. Columns not named in the insert, such as hidden and the report counts, get
// the table's defaults.
InsertResult SqlStorage::InsertPainting(const PaintingRow& p) {
    try {
        WithWrite([&](SqlConnection& c) {
            c.Execute(
                "INSERT INTO paintings (id, step, theme, image_hash, original_hash, parent_id, creator1_id, "
                "creator2_id, is_sample, created, updated, likes) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
                {p.id, int64_t{p.step}, p.theme, p.imageHash, p.originalHash, p.parentId, p.creator1Id, p.creator2Id,
                 int64_t{p.isSample ? 1 : 0}, p.created, p.updated, int64_t{p.likes}});
            // A painting without a parent continues nothing, so there is no row to mark.
            if (!p.parentId.empty())
                c.Execute("UPDATE paintings SET completed = 1 WHERE id = $1", {p.parentId});
            return 0;
        });
    } catch (const SqlError& e) {
        // A clash with a unique key is an expected answer for the caller; every other error is
        // passed on.
        if (e.uniqueViolation) return InsertResult::Duplicate;
        throw;
    }
    return InsertResult::Inserted;
}

// Hidden paintings are returned too, with their `hidden` flag set, unlike in the lists below.
std::optional<PaintingRow> SqlStorage::GetPainting(const std::string& id) {
    auto result =
        With([&](SqlConnection& c) { return c.Execute(std::string(PAINTING_COLUMNS) + "WHERE p.id = $1", {id}); });
    if (result.rows.empty()) return std::nullopt;
    return ReadPainting(result.rows[0]);
}

// The result need not follow the order of `ids`. Unknown ids are left out, an id given twice gives
// one row, and hidden paintings are included, so callers should match rows by id.
std::vector<PaintingRow> SqlStorage::GetPaintings(const std::vector<std::string>& ids) {
    // PostgreSQL rejects an empty IN list, and there is nothing to read anyway.
    if (ids.empty()) return {};
    std::string sql = std::string(PAINTING_COLUMNS) + "WHERE p.id IN (";
    std::vector<SqlValue> params;
    for (const std::string& id : ids) {
        // Only the parameter's number goes into the text. It is taken before the push, so two ids
        // give "IN ($1, $2)".
        sql += (params.empty() ? "$" : ", $") + std::to_string(params.size() + 1);
        params.push_back(id);
    }
    sql += ")";
    return ReadPaintings(With([&](SqlConnection& c) { return c.Execute(sql, params); }));
}

// Builds the statement and its parameters side by side, adding a condition only for the filters
// that are set. Hidden paintings are left out whatever the filters, and createdSince is inclusive.
std::vector<PaintingRow> SqlStorage::ListPaintings(const PaintingQuery& q) {
    std::string sql = std::string(PAINTING_COLUMNS) + "WHERE p.step = $1 AND p.hidden = 0 AND p.created >= $2";
    std::vector<SqlValue> params{int64_t{q.step}, q.createdSince};
    // Gives the number of the parameter about to be added, so it has to be called before the
    // matching push_back. With a theme and an excluded creator, these are $3 and $4, the limit $5
    // and the offset $6; with neither, the limit is $3.
    auto next = [&] { return "$" + std::to_string(params.size() + 1); };
    if (q.theme) {
        sql += " AND p.theme = " + next();
        params.push_back(*q.theme);
    }
    // Compares the first creator only; paintings where this user is the second creator stay in the
    // list.
    if (!q.excludeCreator1Id.empty()) {
        sql += " AND p.creator1_id <> " + next();
        params.push_back(q.excludeCreator1Id);
    }
    if (q.onlyOpen) sql += " AND p.completed = 0";
    if (q.onlyLiked) sql += " AND p.likes > 0";
    // The id breaks ties between equal times, which makes the order complete. Without it, rows
    // that tie could change places between two pages and be shown twice or skipped.
    sql += q.order == PaintingOrder::MostLiked ? " ORDER BY p.likes DESC, p.created DESC, p.id DESC"
                                               : " ORDER BY p.created DESC, p.id DESC";
    sql += " LIMIT " + next();
    params.push_back(int64_t{q.limit});
    sql += " OFFSET " + next();
    params.push_back(int64_t{q.offset});
    return ReadPaintings(With([&](SqlConnection& c) { return c.Execute(sql, params); }));
}

// Matches either creator place with the same parameter. Hidden paintings are left out even of
// their creator's own list.
std::vector<PaintingRow> SqlStorage::PaintingsOfUser(const std::string& userId, int limit) {
    return ReadPaintings(With([&](SqlConnection& c) {
        return c.Execute(std::string(PAINTING_COLUMNS) +
                             "WHERE (p.creator1_id = $1 OR p.creator2_id = $1) AND p.hidden = 0 "
                             "ORDER BY p.created DESC, p.id DESC LIMIT $2",
                         {userId, int64_t{limit}});
    }));
}

// Counts every row, hidden paintings included.
int64_t SqlStorage::CountPaintings() {
    auto result = With([](SqlConnection& c) { return c.Execute("SELECT COUNT(*) FROM paintings", {}); });
    return result.rows.empty() ? 0 : result.rows[0].Int(0);
}

// Each creator place is tested on its own, since the same user may hold both. The painting stays,
// with an empty id in place of the user, and the left joins then give an empty username. False
// means the user held neither place.
bool SqlStorage::RemoveCreator(const std::string& paintingId, const std::string& userId) {
    return WithWrite([&](SqlConnection& c) {
        int64_t changed =
            c.Execute("UPDATE paintings SET creator1_id = '' WHERE id = $1 AND creator1_id = $2", {paintingId, userId})
                .changes;
        changed +=
            c.Execute("UPDATE paintings SET creator2_id = '' WHERE id = $1 AND creator2_id = $2", {paintingId, userId})
                .changes;
        return changed > 0;
    });
}

namespace {

// The count updates of one painting's new likes in a transaction, folded into
// one: each like's reply is its own place in the run, so the totals handed out
// stay exact and in order while the painting's row is written once.
class LikeFold final : public BatchStep {
public:
    explicit LikeFold(std::string painting) : paintingId(std::move(painting)) {}
    // The order of these calls decides which total each like is given.
    void Add(std::shared_ptr<VoteResult> vote) { votes.push_back(std::move(vote)); }
    int64_t Pending() const { return static_cast<int64_t>(votes.size()); }

    // Adds all collected likes at once and works the single totals back from the result. A row at
    // 10 with three likes returns 13, and the votes get 13 - 3 + 0 + 1 = 11, then 12 and 13.
    void BeforeCommit(SqlConnection& c) override {
        const int64_t added = Pending();
        auto updated = c.Execute(
            "UPDATE paintings SET likes = likes + $2 WHERE id = $1 RETURNING likes, creator1_id, creator2_id",
            {paintingId, added});
        // No painting row to count on: the votes keep the total of 0 they were given when they
        // were set afresh.
        if (updated.rows.empty()) return;
        const SqlRow& row = updated.rows[0];
        const int64_t newest = row.Int(0);
        for (int64_t k = 0; k < added; ++k) votes[static_cast<size_t>(k)]->total = static_cast<int>(newest - added + k + 1);
        // The highest total is the only one that can raise a creator's best.
        if (!row.Text(1).empty() || !row.Text(2).empty())
            c.Execute("UPDATE users SET max_likes = $3 WHERE id IN ($1, $2) AND max_likes < $3",
                      {row.Text(1), row.Text(2), newest});
    }

private:
    std::string paintingId;
    // Shared with the callbacks waiting for the replies, so a total written here before the commit
    // is what they read afterwards.
    std::vector<std::shared_ptr<VoteResult>> votes;
};

// A new like in the writer's transaction. The unique key decides when two
// copies of a new like race past the read. One statement per new like, as
// every one is the writer's time: the like goes in only for a visible
// painting, and its count is added by the painting's fold before the commit.
// `vote` is set afresh: the work may run twice.
void WriteLike(SqlConnection& c, BatchContext& batch, const std::shared_ptr<VoteResult>& vote,
               const std::string& paintingId, const std::string& voterKey, const std::string& userId,
               int64_t when) {
    *vote = VoteResult{};
    // No row is written in two cases, a painting that is missing or hidden and a like already
    // present; the branch below finds out which.
    auto inserted = c.Execute(
        "INSERT INTO likes (painting_id, voter, user_id, created) "
        "SELECT $1, $2, $3, $4 WHERE EXISTS (SELECT 1 FROM paintings WHERE id = $1 AND hidden = 0) "
        "ON CONFLICT (painting_id, voter) DO NOTHING",
        {paintingId, voterKey, userId, when});
    if (inserted.changes == 0) {
        // No such visible painting, or this voter's like is in already.
        auto painting = c.Execute("SELECT likes FROM paintings WHERE id = $1 AND hidden = 0", {paintingId});
        // Not visible: the vote stays neither counted nor repeated.
        if (painting.rows.empty()) return;
        // New likes of this transaction ahead of this one are not in the row yet.
        const LikeFold* fold = batch.FindStep<LikeFold>(paintingId);
        // With 10 in the row and two likes waiting in the fold, the repeated voter is told 12, as
        // the others will be. Without a fold the row is up to date.
        vote->total = static_cast<int>(painting.rows[0].Int(0) + (fold ? fold->Pending() : 0));
        vote->repeated = true;
        return;
    }
    // The total is still missing at this point; the fold fills it in before the commit. All new
    // likes of one painting in the transaction share the fold kept under its id.
    vote->counted = true;
    batch.StepFor<LikeFold>(paintingId, paintingId).Add(vote);
}

}  // namespace

// Empty when the voter has no like on the painting yet, in which case the caller has to go through
// the writer. The total is the committed one, without likes still waiting in an open transaction.
std::optional<VoteResult> SqlStorage::KnownLike(const std::string& paintingId, const std::string& voterKey) {
    // A repeated like is the common duplicate: answered by a read, without the write lock.
    auto seen = With([&](SqlConnection& c) {
        return c.Execute(
            "SELECT p.likes FROM likes l JOIN paintings p ON p.id = l.painting_id "
            "WHERE l.painting_id = $1 AND l.voter = $2",
            {paintingId, voterKey});
    });
    if (seen.rows.empty()) return std::nullopt;
    return VoteResult{false, static_cast<int>(seen.rows[0].Int(0)), false, true};
}

// The blocking form of AddLikeThen. The callback refers to the promise on this stack frame, which
// holds because get() does not return before the callback has set it. An error given to the
// callback is thrown again here.
VoteResult SqlStorage::AddLike(const std::string& paintingId, const std::string& voterKey, const std::string& userId,
                               int64_t when) {
    std::promise<VoteResult> promise;
    auto reply = promise.get_future();
    AddLikeThen(paintingId, voterKey, userId, when, [&promise](VoteResult vote, std::exception_ptr error) {
        if (error)
            promise.set_exception(error);
        else
            promise.set_value(vote);
    });
    return reply.get();
}

// Reports the outcome through `done` alone. A failed read or a like already known calls it on the
// calling thread before this method returns; a new like leaves the call to the writer, so `done`
// must cope with either.
void SqlStorage::AddLikeThen(const std::string& paintingId, const std::string& voterKey, const std::string& userId,
                             int64_t when, LikeDone done) {
    std::optional<VoteResult> known;
    try {
        known = KnownLike(paintingId, voterKey);
    } catch (...) {
        // Passed on instead of thrown, so the caller has one place to handle errors.
        done(VoteResult{}, std::current_exception());
        return;
    }
    if (known) {
        done(*known, nullptr);
        return;
    }
    // Owned jointly by the work, the fold and the final callback, as this method need not wait for
    // any of them. The work copies the strings for the same reason: the caller's references may be
    // gone when it runs.
    auto vote = std::make_shared<VoteResult>();
    writer.SubmitWithSteps(
        [vote, paintingId, voterKey, userId, when](SqlConnection& c, BatchContext& batch) {
            WriteLike(c, batch, vote, paintingId, voterKey, userId, when);
        },
        [vote, done = std::move(done)](std::exception_ptr error) { done(error ? VoteResult{} : *vote, error); });
}

// Reports from accounts and anonymous ones have separate counters, and only the account counter
// can hide a painting. The reply's total is that of the reporter's own kind.
VoteResult SqlStorage::AddReport(const std::string& paintingId, const std::string& voterKey, Reporter reporter,
                                 int64_t when, int hideAtReports) {
    const bool account = reporter == Reporter::Account;
    return WithWrite([&](SqlConnection& c) {
        VoteResult vote;
        auto painting =
            c.Execute("SELECT reports, anonymous_reports, hidden FROM paintings WHERE id = $1", {paintingId});
        if (painting.rows.empty()) return vote;
        // Column 0 is the account counter and 1 the anonymous one. These values are the answer for
        // a repeated report, which changes nothing.
        vote.total = static_cast<int>(painting.rows[0].Int(account ? 0 : 1));
        vote.hidden = painting.rows[0].Int(2) != 0;
        // The key of painting and voter decides whether a report is new, so the counters below
        // rise once per voter.
        auto inserted = c.Execute(
            "INSERT INTO reports (painting_id, voter, created) VALUES ($1, $2, $3) "
            "ON CONFLICT (painting_id, voter) DO NOTHING",
            {paintingId, voterKey, when});
        if (inserted.changes == 0) {
            vote.repeated = true;
            return vote;
        }
        // The right-hand sides see the row as it was, hence the + 1 in the comparison too. With
        // hideAtReports 3 and 2 reports so far, 2 + 1 >= 3 hides the painting and 3 and 1 are
        // returned. The ELSE keeps an already hidden painting hidden.
        auto updated =
            account ? c.Execute("UPDATE paintings SET reports = reports + 1, "
                                "hidden = CASE WHEN reports + 1 >= $2 THEN 1 ELSE hidden END WHERE id = $1 "
                                "RETURNING reports, hidden",
                                {paintingId, int64_t{hideAtReports}})
                    : c.Execute("UPDATE paintings SET anonymous_reports = anonymous_reports + 1 WHERE id = $1 "
                                "RETURNING anonymous_reports, hidden",
                                {paintingId});
        vote.counted = true;
        if (!updated.rows.empty()) {
            vote.total = static_cast<int>(updated.rows[0].Int(0));
            vote.hidden = updated.rows[0].Int(1) != 0;
        }
        return vote;
    });
}

// Newest like first, not newest painting. The extra join follows directly on PAINTING_COLUMNS,
// which ends before its WHERE.
std::vector<PaintingRow> SqlStorage::LikedPaintings(const std::string& userId, int limit) {
    return ReadPaintings(With([&](SqlConnection& c) {
        return c.Execute(std::string(PAINTING_COLUMNS) +
                             "JOIN likes l ON l.painting_id = p.id "
                             "WHERE l.user_id = $1 AND l.removed_from_list = 0 AND p.hidden = 0 "
                             "ORDER BY l.created DESC, p.id DESC LIMIT $2",
                         {userId, int64_t{limit}});
    }));
}

// Only flags the like, as deleting the row would let the same voter be counted again. The
// painting's total stays as it is. False when there is no such like or it was already taken off
// the list.
bool SqlStorage::RemoveFromLikes(const std::string& userId, const std::string& paintingId) {
    return WithWrite([&](SqlConnection& c) {
               return c.Execute(
                   "UPDATE likes SET removed_from_list = 1 WHERE user_id = $1 AND painting_id = $2 AND "
                   "removed_from_list = 0",
                   {userId, paintingId});
           }).changes > 0;
}

// One row per painting with its number of likes and the time of the newest. The inner join leaves
// out paintings nobody has liked, while likes taken off a voter's own list still count. The limit
// applies to paintings, not to likes.
std::vector<FeedRow> SqlStorage::ActivityFeed(const std::string& userId, int limit) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute(
            "SELECT p.id, p.image_hash, COUNT(*), MAX(l.created) FROM paintings p "
            "JOIN likes l ON l.painting_id = p.id "
            "WHERE (p.creator1_id = $1 OR p.creator2_id = $1) AND p.hidden = 0 "
            "GROUP BY p.id, p.image_hash ORDER BY MAX(l.created) DESC LIMIT $2",
            {userId, int64_t{limit}});
    });
    std::vector<FeedRow> out;
    for (const SqlRow& r : result.rows)
        out.push_back(FeedRow{r.Text(0), r.Text(1), static_cast<int>(r.Int(2)), r.Int(3)});
    return out;
}

std::vector<DraftRow> SqlStorage::Drafts(const std::string& userId) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute(
            "SELECT slot, draft_key, image_hash, painting_id, updated FROM drafts WHERE user_id = $1 ORDER BY slot",
            {userId});
    });
    std::vector<DraftRow> out;
    for (const SqlRow& r : result.rows)
        out.push_back(DraftRow{static_cast<int>(r.Int(0)), r.Text(1), r.Text(2), r.Text(3), r.Int(4)});
    return out;
}

// Writes the slot whether or not it exists and returns the row as stored. Each save replaces the
// draft key, so DraftImage no longer finds the slot by the old one.
DraftRow SqlStorage::SaveDraft(const std::string& userId, int slot, const std::string& imageHash,
                               const std::optional<std::string>& paintingId, const std::string& newDraftKey,
                               int64_t when) {
    auto result = WithWrite([&](SqlConnection& c) {
        // A given painting id, even an empty one, replaces the stored one.
        if (paintingId) {
            return c.Execute(
                "INSERT INTO drafts (user_id, slot, draft_key, image_hash, painting_id, updated) "
                "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (user_id, slot) DO UPDATE SET "
                "draft_key = excluded.draft_key, image_hash = excluded.image_hash, "
                "painting_id = excluded.painting_id, updated = excluded.updated "
                "RETURNING slot, draft_key, image_hash, painting_id, updated",
                {userId, int64_t{slot}, newDraftKey, imageHash, *paintingId, when});
        }
        // Without a painting id an existing slot keeps the one it has, as the update does not name
        // that column; a new slot starts with an empty one. The returned row tells the caller
        // which it was.
        return c.Execute(
            "INSERT INTO drafts (user_id, slot, draft_key, image_hash, painting_id, updated) "
            "VALUES ($1, $2, $3, $4, '', $5) ON CONFLICT (user_id, slot) DO UPDATE SET "
            "draft_key = excluded.draft_key, image_hash = excluded.image_hash, updated = excluded.updated "
            "RETURNING slot, draft_key, image_hash, painting_id, updated",
            {userId, int64_t{slot}, newDraftKey, imageHash, when});
    });
    if (result.rows.empty()) throw SqlError("draft not saved", false);
    const SqlRow& r = result.rows[0];
    return DraftRow{static_cast<int>(r.Int(0)), r.Text(1), r.Text(2), r.Text(3), r.Int(4)};
}

// Empties the slot but keeps its row, under a new key so that the old one leads nowhere. A slot
// never saved is left absent.
void SqlStorage::ClearDraft(const std::string& userId, int slot, const std::string& newDraftKey, int64_t when) {
    WithWrite([&](SqlConnection& c) {
        return c.Execute(
            "UPDATE drafts SET draft_key = $3, image_hash = '', painting_id = '', updated = $4 "
            "WHERE user_id = $1 AND slot = $2",
            {userId, int64_t{slot}, newDraftKey, when});
    });
}

// A cleared slot has an empty hash and is treated like an unknown key.
std::optional<std::string> SqlStorage::DraftImage(const std::string& draftKey) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute("SELECT image_hash FROM drafts WHERE draft_key = $1 AND image_hash <> ''", {draftKey});
    });
    if (result.rows.empty()) return std::nullopt;
    return result.rows[0].Text(0);
}

// A painting's log is added, never replaced: a clash with a unique key leaves the stored row as it
// is and is reported as a duplicate.
InsertResult SqlStorage::AddStrokeLog(const std::string& paintingId, const std::string& logHash, int64_t when) {
    try {
        WithWrite([&](SqlConnection& c) {
            c.Execute("INSERT INTO stroke_logs (painting_id, log_hash, created) VALUES ($1, $2, $3)",
                      {paintingId, logHash, when});
            return 0;
        });
    } catch (const SqlError& e) {
        if (e.uniqueViolation) return InsertResult::Duplicate;
        throw;
    }
    return InsertResult::Inserted;
}

std::optional<std::string> SqlStorage::StrokeLogOf(const std::string& paintingId) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute("SELECT log_hash FROM stroke_logs WHERE painting_id = $1", {paintingId});
    });
    if (result.rows.empty()) return std::nullopt;
    return result.rows[0].Text(0);
}

// Gives one row if any of the four columns holds the hash, and none otherwise. These columns must
// match those in ReferencedImages: a new column that stores a hash has to be added to both, or its
// images would look unused.
bool SqlStorage::ImageReferenced(const std::string& hash) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute(
            "SELECT 1 WHERE EXISTS (SELECT 1 FROM paintings WHERE image_hash = $1) "
            "OR EXISTS (SELECT 1 FROM paintings WHERE original_hash = $1) "
            "OR EXISTS (SELECT 1 FROM drafts WHERE image_hash = $1) "
            "OR EXISTS (SELECT 1 FROM stroke_logs WHERE log_hash = $1)",
            {hash});
    });
    return !result.rows.empty();
}

// UNION removes duplicates, so a hash used by several rows comes back once. Cleared drafts are
// filtered out, as their empty hash names no image.
std::vector<std::string> SqlStorage::ReferencedImages() {
    auto result = With([](SqlConnection& c) {
        return c.Execute(
            "SELECT image_hash FROM paintings UNION SELECT original_hash FROM paintings "
            "UNION SELECT image_hash FROM drafts WHERE image_hash <> '' UNION SELECT log_hash FROM stroke_logs",
            {});
    });
    std::vector<std::string> out;
    out.reserve(result.rows.size());
    for (const SqlRow& r : result.rows) out.push_back(r.Text(0));
    return out;
}

InsertResult SqlStorage::AddTheme(const ThemeRow& t) {
    try {
        WithWrite([&](SqlConnection& c) {
            return c.Execute("INSERT INTO themes (id, weekly, start_ms, end_ms) VALUES ($1, $2, $3, $4)",
                             {t.id, int64_t{t.weekly ? 1 : 0}, t.start, t.end});
        });
    } catch (const SqlError& e) {
        if (e.uniqueViolation) return InsertResult::Duplicate;
        throw;
    }
    return InsertResult::Inserted;
}

// Ordered by start, with the id settling equal starts so that the order is stable.
std::vector<ThemeRow> SqlStorage::Themes() {
    auto result = With([](SqlConnection& c) {
        return c.Execute("SELECT id, weekly, start_ms, end_ms FROM themes ORDER BY start_ms, id", {});
    });
    std::vector<ThemeRow> out;
    for (const SqlRow& r : result.rows) out.push_back(ThemeRow{r.Text(0), r.Int(1) != 0, r.Int(2), r.Int(3)});
    return out;
}

std::optional<ThemeRow> SqlStorage::FindTheme(const std::string& id) {
    auto result = With([&](SqlConnection& c) {
        return c.Execute("SELECT id, weekly, start_ms, end_ms FROM themes WHERE id = $1", {id});
    });
    if (result.rows.empty()) return std::nullopt;
    const SqlRow& r = result.rows[0];
    return ThemeRow{r.Text(0), r.Int(1) != 0, r.Int(2), r.Int(3)};
}

std::vector<PaintingRow> SqlStorage::HiddenPaintings() {
    return ReadPaintings(With([](SqlConnection& c) {
        return c.Execute(std::string(PAINTING_COLUMNS) + "WHERE p.hidden = 1 ORDER BY p.created DESC", {});
    }));
}

// Hidden paintings come first, as 1 sorts before 0 in descending order. Unlike HiddenPaintings,
// this also lists visible ones with at least one report of either kind.
std::vector<PaintingRow> SqlStorage::ReportedPaintings() {
    return ReadPaintings(With([](SqlConnection& c) {
        return c.Execute(std::string(PAINTING_COLUMNS) +
                             "WHERE p.hidden = 1 OR p.reports > 0 OR p.anonymous_reports > 0 "
                             "ORDER BY p.hidden DESC, p.created DESC, p.id DESC",
                         {});
    }));
}

// Clears the counters and the report rows in one write. If the rows stayed, earlier reporters
// would be answered as repeated and could never count again; if the counters stayed, the next
// account report could hide the painting at once. Likes are untouched, and false means there is no
// such painting.
bool SqlStorage::RestorePainting(const std::string& id) {
    return WithWrite([&](SqlConnection& c) {
        int64_t changed =
            c.Execute("UPDATE paintings SET hidden = 0, reports = 0, anonymous_reports = 0 WHERE id = $1", {id})
                .changes;
        c.Execute("DELETE FROM reports WHERE painting_id = $1", {id});
        return changed > 0;
    });
}

std::string SqlStorage::IntegrityCheck() {
    return With([](SqlConnection& c) { return c.IntegrityCheck(); });
}

}  // namespace server
