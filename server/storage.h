// The server's storage: users, sessions, paintings, likes, reports, drafts,
// themes and login failures, behind one interface with a SQLite and a PostgreSQL
// implementation (both over sql_storage.h). Every method is safe to call from
// several threads at once, and every write is durable when the call returns.
// One like and one report per voter per painting is enforced by unique
// constraints, so concurrent duplicates cannot both count.
//
// Must not depend on HTTP, the image store or anything of the engine.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

// Every other table refers to a user by `id`, the internal key. The user id that
// the client holds (`publicId`) is a credential and never stored in clear: the
// store keeps its keyed hash and a copy sealed under the user's password.
struct UserRow {
    std::string id;            // internal key (a decimal row number), not secret
    std::string publicId;      // the 128-bit secret id as hex; filled only where known (see the finders)
    std::string idHash;        // keyed hash of publicId
    std::string sealedId;      // publicId sealed under the password; empty until the account's first sealing
    std::string username;
    std::string email;         // lower case
    std::string passwordHash;  // argon2id string
    int64_t created = 0;
    int64_t lastCheckedFeed = 0;
    std::string moderatorMessage;
};

struct SessionRow {
    std::string tokenHash;  // hash of the server token; the token itself is never stored
    std::string gameId;
    int64_t number = 0;     // tsMod + sTs as issued
    int64_t validUntil = 0;
    int64_t created = 0;
    std::string userId;     // internal key of the bound user; empty while none is
    std::string userIdHash; // that user's id hash, read with the session (not stored in it)
};

struct PaintingRow {
    std::string id;
    int step = 1;               // 1 unfinished, 2 completed
    std::string theme;          // empty for the main gallery
    std::string imageHash;      // content hash of the current image
    std::string originalHash;   // step-one image of a completed painting; else equal to imageHash
    std::string parentId;       // the step-one painting a completion was painted over
    std::string creator1Id;     // empty when anonymous or removed
    std::string creator2Id;
    bool isSample = false;
    int64_t created = 0;
    int64_t updated = 0;
    // Filled when read:
    int likes = 0;
    int reports = 0;            // reports from accounts: these hide the painting
    int anonymousReports = 0;   // reports from sessions without a user: for moderators only
    bool hidden = false;
    bool completed = false;     // a step-one painting somebody has completed
    std::string creator1Username;
    std::string creator2Username;
    int authorMaxLikes = 0;     // most likes any painting of the first author has
};

enum class PaintingOrder { Newest, MostLiked };

struct PaintingQuery {
    int step = 2;
    std::optional<std::string> theme;  // nothing: every theme and the main gallery
    std::string excludeCreator1Id;     // leave out this user's step-one paintings
    bool onlyOpen = false;             // step one: not yet completed
    int64_t createdSince = 0;
    bool onlyLiked = false;            // at least one like
    PaintingOrder order = PaintingOrder::Newest;
    int offset = 0;
    int limit = 20;
};

struct FeedRow {
    std::string paintingId;
    std::string imageHash;
    int count = 0;
    int64_t latest = 0;  // time of the latest like
};

struct DraftRow {
    int slot = 1;
    std::string draftKey;   // random, names the draft's URL; new on every save and clear
    std::string imageHash;  // empty when cleared
    std::string paintingId; // the step-one painting it continues, or empty
    int64_t updated = 0;
};

struct ThemeRow {
    std::string id;
    bool weekly = true;
    int64_t start = 0;
    int64_t end = 0;
};

enum class InsertResult { Inserted, Duplicate };

struct VoteResult {
    bool counted = false;  // false: this voter had already voted, or no such painting
    int total = 0;         // likes or reports after the vote
    bool hidden = false;   // reports only: the painting is now hidden
    bool repeated = false; // this voter's vote was there before
};

// Who a report comes from. Only reports from accounts count towards hiding: a
// session without a user costs nothing to make.
enum class Reporter { Account, Anonymous };

struct LoginAttempt {
    bool allowed = false;
    int64_t retryAt = 0;  // when refused: the end of the window that is full
};

class Storage {
public:
    virtual ~Storage() = default;
    virtual std::string EngineName() const = 0;

    // Sessions.
    virtual void CreateSession(const SessionRow& session) = 0;
    virtual std::optional<SessionRow> FindSession(const std::string& tokenHash) = 0;
    virtual void BindSession(const std::string& tokenHash, const std::string& userId) = 0;
    virtual void DeleteSession(const std::string& tokenHash) = 0;
    virtual void DeleteExpiredSessions(int64_t before) = 0;

    // Users. CreateUser stores the hash of `publicId` and `sealedId` (never the id
    // itself), sets `id` and `idHash`, and reports Duplicate when the name or the
    // e-mail is taken.
    virtual InsertResult CreateUser(UserRow& user) = 0;
    // The keyed hash the store finds `publicId` by.
    virtual std::string HashUserId(const std::string& publicId) const = 0;
    // By the secret id; the row carries it as `publicId`.
    virtual std::optional<UserRow> FindUserById(const std::string& publicId) = 0;
    // `publicId` is filled only for an account whose id is not sealed yet (made
    // before ids were sealed): the caller seals it with SealUserId at log-in.
    virtual std::optional<UserRow> FindUserByEmail(const std::string& email) = 0;
    // Stores the sealed id and drops the copy kept for the account until then.
    virtual void SealUserId(const std::string& userId, const std::string& sealedId) = 0;
    virtual std::optional<UserRow> FindUserByUsername(const std::string& username) = 0;
    virtual void SetLastCheckedFeed(const std::string& userId, int64_t when) = 0;

    // Failed logins by key (the e-mail as typed, lower case).
    virtual void RecordLoginFailure(const std::string& key, int64_t when) = 0;
    // Times of the failures since `since`, oldest first.
    virtual std::vector<int64_t> LoginFailuresSince(const std::string& key, int64_t since) = 0;
    virtual void ClearLoginFailures(const std::string& key) = 0;
    virtual void PruneLoginFailures(int64_t before) = 0;

    // Login attempts counted per key in a window that opens with the key's first
    // attempt. Counting and checking the limit are one statement, so parallel
    // attempts can never take more than `limit` between them. When refused,
    // `retryAt` is when the window closes.
    virtual LoginAttempt ReserveLoginAttempt(const std::string& key, int64_t now, int64_t windowMs, int limit) = 0;
    // Gives back one counted attempt (one that turned out to be the right password).
    virtual void ReleaseLoginAttempt(const std::string& key) = 0;
    virtual void ClearLoginAttempts(const std::string& key) = 0;
    // Forgets windows opened before `before`.
    virtual void PruneLoginAttempts(int64_t before) = 0;

    // Paintings. Inserting a completion (parentId set) marks the parent completed.
    virtual InsertResult InsertPainting(const PaintingRow& painting) = 0;
    virtual std::optional<PaintingRow> GetPainting(const std::string& id) = 0;
    // The paintings of these ids that exist, hidden ones included, in no particular order.
    virtual std::vector<PaintingRow> GetPaintings(const std::vector<std::string>& ids) = 0;
    // Visible (not hidden) paintings.
    virtual std::vector<PaintingRow> ListPaintings(const PaintingQuery& query) = 0;
    // The user's own visible paintings (either step), newest first.
    virtual std::vector<PaintingRow> PaintingsOfUser(const std::string& userId, int limit) = 0;
    virtual int64_t CountPaintings() = 0;
    // Clears the user's reference from the painting; false when the user is not a creator.
    virtual bool RemoveCreator(const std::string& paintingId, const std::string& userId) = 0;

    // Votes, one per voter key and painting: "u:" + the user's internal key for an account; an
    // anonymous key names the address (and, for likes, the time window).
    virtual VoteResult AddLike(const std::string& paintingId, const std::string& voterKey,
                               const std::string& userId, int64_t when) = 0;
    // Told once with the outcome of a like: its result, or what AddLike would have thrown.
    using LikeDone = std::function<void(const VoteResult& vote, std::exception_ptr error)>;
    // AddLike without holding the calling thread while the like is made
    // durable: `done` runs when it is (at once, or later on another thread).
    // `done` must not throw. This one waits for AddLike.
    virtual void AddLikeThen(const std::string& paintingId, const std::string& voterKey, const std::string& userId,
                             int64_t when, LikeDone done) {
        VoteResult vote;
        std::exception_ptr error;
        try {
            vote = AddLike(paintingId, voterKey, userId, when);
        } catch (...) {
            error = std::current_exception();
        }
        done(vote, error);
    }
    // The painting is hidden once `hideAtReports` reports from accounts are in;
    // anonymous reports are counted apart and never hide it. `total` counts the
    // reports of the reporter's kind.
    virtual VoteResult AddReport(const std::string& paintingId, const std::string& voterKey, Reporter reporter,
                                 int64_t when, int hideAtReports) = 0;
    // Paintings the user liked and did not remove from the list, newest like first.
    virtual std::vector<PaintingRow> LikedPaintings(const std::string& userId, int limit) = 0;
    virtual bool RemoveFromLikes(const std::string& userId, const std::string& paintingId) = 0;
    // One row per own painting with likes: count and latest like.
    virtual std::vector<FeedRow> ActivityFeed(const std::string& userId, int limit) = 0;

    // Drafts, slots 1 to 3. SaveDraft keeps the slot's painting id unless one is
    // given; saving and clearing both give the slot `newDraftKey`, so an old URL
    // of the slot stops answering.
    virtual std::vector<DraftRow> Drafts(const std::string& userId) = 0;
    virtual DraftRow SaveDraft(const std::string& userId, int slot, const std::string& imageHash,
                               const std::optional<std::string>& paintingId, const std::string& newDraftKey,
                               int64_t when) = 0;
    virtual void ClearDraft(const std::string& userId, int slot, const std::string& newDraftKey, int64_t when) = 0;
    // The image of a draft by its key, or nothing when it is empty or unknown.
    virtual std::optional<std::string> DraftImage(const std::string& draftKey) = 0;

    // Images: whether any painting or draft names this hash, and every hash named.
    // The stroke log of a painting: the hash its blob is kept under in the image store.
    // A painting has at most one; Duplicate when it has one already.
    virtual InsertResult AddStrokeLog(const std::string& paintingId, const std::string& logHash, int64_t when) = 0;
    virtual std::optional<std::string> StrokeLogOf(const std::string& paintingId) = 0;
    virtual bool ImageReferenced(const std::string& hash) = 0;
    virtual std::vector<std::string> ReferencedImages() = 0;

    // Themes.
    virtual InsertResult AddTheme(const ThemeRow& theme) = 0;
    virtual std::vector<ThemeRow> Themes() = 0;
    virtual std::optional<ThemeRow> FindTheme(const std::string& id) = 0;

    // Moderation.
    virtual std::vector<PaintingRow> HiddenPaintings() = 0;
    // Hidden paintings and visible ones with any report, hidden first, then newest first.
    virtual std::vector<PaintingRow> ReportedPaintings() = 0;
    // Unhides and forgets the reports; false for an unknown id.
    virtual bool RestorePainting(const std::string& id) = 0;

    // "ok" or the first problem found (SQLite: PRAGMA integrity_check).
    virtual std::string IntegrityCheck() = 0;
};

}  // namespace server
