// The storage interface over SQL that SQLite and PostgreSQL both accept: one
// schema, one set of statements (numbered parameters, ON CONFLICT, RETURNING),
// so the two engines cannot drift apart in behaviour. Opening a store applies
// the schema migrations the database lacks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "server/group_commit_writer.h"
#include "server/sql_connection.h"
#include "server/storage.h"
#include "server/user_identity.h"

namespace server {

// Work a store does off the request path every `periodMs` on a pooled
// connection (SQLite: folding its log into the database), so the writer never
// stops for it. Errors are left for the next round.
struct SqlUpkeep {
    int64_t periodMs = 0;  // 0: none
    std::function<void(SqlConnection&)> run;
};

class SqlStorage final : public Storage {
public:
    // Every write goes through one writer (group_commit_writer.h), so the
    // writes of concurrent requests share a commit and never wait on the
    // database's lock for each other. `userIdKey` keys the id hash; it must stay
    // the same for one database. At most `maxConnections` are open at once.
    SqlStorage(std::string engineName, SqlPool::Opener opener, const UserIdKey& userIdKey, size_t maxConnections,
               SqlUpkeep upkeep = {});
    ~SqlStorage() override;

    std::string EngineName() const override { return engine; }

    void CreateSession(const SessionRow& session) override;
    std::optional<SessionRow> FindSession(const std::string& tokenHash) override;
    void BindSession(const std::string& tokenHash, const std::string& userId) override;
    void DeleteSession(const std::string& tokenHash) override;
    void DeleteExpiredSessions(int64_t before) override;

    InsertResult CreateUser(UserRow& user) override;
    std::string HashUserId(const std::string& publicId) const override;
    std::optional<UserRow> FindUserById(const std::string& publicId) override;
    std::optional<UserRow> FindUserByEmail(const std::string& email) override;
    void SealUserId(const std::string& userId, const std::string& sealedId) override;
    std::optional<UserRow> FindUserByUsername(const std::string& username) override;
    void SetLastCheckedFeed(const std::string& userId, int64_t when) override;

    void RecordLoginFailure(const std::string& key, int64_t when) override;
    std::vector<int64_t> LoginFailuresSince(const std::string& key, int64_t since) override;
    void ClearLoginFailures(const std::string& key) override;
    void PruneLoginFailures(int64_t before) override;
    LoginAttempt ReserveLoginAttempt(const std::string& key, int64_t now, int64_t windowMs, int limit) override;
    void ReleaseLoginAttempt(const std::string& key) override;
    void ClearLoginAttempts(const std::string& key) override;
    void PruneLoginAttempts(int64_t before) override;

    InsertResult InsertPainting(const PaintingRow& painting) override;
    std::optional<PaintingRow> GetPainting(const std::string& id) override;
    std::vector<PaintingRow> GetPaintings(const std::vector<std::string>& ids) override;
    std::vector<PaintingRow> ListPaintings(const PaintingQuery& query) override;
    std::vector<PaintingRow> PaintingsOfUser(const std::string& userId, int limit) override;
    int64_t CountPaintings() override;
    bool RemoveCreator(const std::string& paintingId, const std::string& userId) override;

    VoteResult AddLike(const std::string& paintingId, const std::string& voterKey, const std::string& userId,
                       int64_t when) override;
    void AddLikeThen(const std::string& paintingId, const std::string& voterKey, const std::string& userId,
                     int64_t when, LikeDone done) override;
    VoteResult AddReport(const std::string& paintingId, const std::string& voterKey, Reporter reporter,
                         int64_t when, int hideAtReports) override;
    std::vector<PaintingRow> LikedPaintings(const std::string& userId, int limit) override;
    bool RemoveFromLikes(const std::string& userId, const std::string& paintingId) override;
    std::vector<FeedRow> ActivityFeed(const std::string& userId, int limit) override;

    std::vector<DraftRow> Drafts(const std::string& userId) override;
    DraftRow SaveDraft(const std::string& userId, int slot, const std::string& imageHash,
                       const std::optional<std::string>& paintingId, const std::string& newDraftKey,
                       int64_t when) override;
    void ClearDraft(const std::string& userId, int slot, const std::string& newDraftKey, int64_t when) override;
    std::optional<std::string> DraftImage(const std::string& draftKey) override;

    InsertResult AddStrokeLog(const std::string& paintingId, const std::string& logHash, int64_t when) override;
    std::optional<std::string> StrokeLogOf(const std::string& paintingId) override;
    bool ImageReferenced(const std::string& hash) override;
    std::vector<std::string> ReferencedImages() override;

    InsertResult AddTheme(const ThemeRow& theme) override;
    std::vector<ThemeRow> Themes() override;
    std::optional<ThemeRow> FindTheme(const std::string& id) override;

    std::vector<PaintingRow> HiddenPaintings() override;
    std::vector<PaintingRow> ReportedPaintings() override;
    bool RestorePainting(const std::string& id) override;
    std::string IntegrityCheck() override;

private:
    // Runs `work` on a pooled connection; a connection that threw is dropped.
    template <class Work>
    auto With(Work&& work);
    // Runs `work` in the writer's next transaction and returns its result once
    // that is committed. `work` never begins a transaction of its own.
    template <class Work>
    auto WithWrite(Work&& work);
    // The like already in the store, read without the writer; nothing for a new one.
    std::optional<VoteResult> KnownLike(const std::string& paintingId, const std::string& voterKey);
    // Hashes and wraps the ids that a schema migration left in clear.
    void ProtectClearUserIds();

    std::string engine;
    UserIdentity identity;
    SqlPool pool;
    GroupCommitWriter writer;  // after the pool: it stops before the pool goes
    SqlUpkeep upkeep;
    std::mutex upkeepMutex;
    std::condition_variable upkeepWake;
    bool stopping = false;
    std::thread upkeepThread;
};

}  // namespace server
