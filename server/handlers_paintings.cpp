// Paintings by id, uploads of both steps, drafts, likes, reports and removal
// from "my paintings". Uploads are checked in full before anything is stored.
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "server/handlers.h"

namespace server {
namespace {

ApiResponse False() { return ApiResponse::Text(200, "false"); }
ApiResponse True() { return ApiResponse::Text(200, "true"); }

// An anonymous like counts once per address and painting in each window: a
// household or a school behind one address can still like what it sees every
// day, while a script that makes fresh sessions gains one like per painting a
// day, too slow to lift anything up the lists that rank by likes. Windows are
// whole days since the epoch, so the unique key of the vote decides races.
constexpr int64_t ANONYMOUS_LIKE_WINDOW_MS = 24LL * 60 * 60 * 1000;
// Restoring a hidden painting (an admin command, perhaps in another process)
// forgets its reports, so a report is remembered only this long: the reporters
// may report it again once that has passed.
constexpr int64_t REPORT_MEMORY_MS = 60 * 1000;

// Who a like is counted for: the user, or the address once per day.
std::string LikeVoter(const RequestContext& ctx) {
    std::string voter = ctx.VoterKey();
    if (ctx.userId.empty()) voter += "@" + std::to_string(ctx.now / ANONYMOUS_LIKE_WINDOW_MS);
    return voter;
}

std::optional<int> ParseSlot(const std::string& text) {
    auto slot = ParseBoundedInt(text, 1, 3);
    if (!slot) return std::nullopt;
    return static_cast<int>(*slot);
}

// The theme of an upload: none, or one the server knows.
std::optional<ApiResponse> CheckTheme(RequestContext& ctx, std::string& theme) {
    theme.clear();
    auto named = ctx.route.Find("theme");
    if (!named) return std::nullopt;
    if (!ctx.storage.FindTheme(*named)) return ApiResponse::Text(400, "unknown theme");
    theme = *named;
    return std::nullopt;
}

std::optional<PaintingRow> OpenStepOne(RequestContext& ctx, const std::string& id) {
    if (!protocol::IsValidFileId(id)) return std::nullopt;
    auto painting = ctx.storage.GetPainting(id);
    if (!painting || painting->hidden || painting->step != 1) return std::nullopt;
    return painting;
}

// The image the slot shows now; empty when none.
std::string DraftImageOf(RequestContext& ctx, int slot) {
    for (const DraftRow& d : ctx.storage.Drafts(ctx.userId)) {
        if (d.slot == slot) return d.imageHash;
    }
    return {};
}

// A draft's former image goes once no painting or draft shows it any more. The
// draft itself is saved by then: should the check fail, the file stays for the
// start-up sweep and the reply is not spoilt.
void ForgetDraftImage(RequestContext& ctx, const std::string& former, const std::string& now) {
    if (former.empty() || former == now) return;
    try {
        ctx.images.RemoveUnreferenced(former,
                                      [&](const std::string& hash) { return ctx.storage.ImageReferenced(hash); });
    } catch (const std::exception&) {
    }
}

}  // namespace

ApiResponse HandlePieceById(RequestContext& ctx) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return False();
    auto painting = ctx.storage.GetPainting(id);
    if (!painting || painting->hidden) return False();
    return ApiResponse::Json(protocol::ToJsonText(ToFileData(ctx.config, *painting)));
}

ApiResponse HandleUploadStep1(RequestContext& ctx) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return ApiResponse::Text(400, "bad painting id");
    std::string theme;
    if (auto refused = CheckTheme(ctx, theme)) return *refused;
    if (ctx.storage.GetPainting(id)) return ApiResponse::Text(400, "painting id already used");
    std::string hash;
    if (auto refused = CheckAndStoreUpload(ctx, hash)) return *refused;
    PaintingRow row;
    row.id = id;
    row.step = 1;
    row.theme = theme;
    row.imageHash = hash;
    row.originalHash = hash;
    row.creator1Id = ctx.userId;
    row.created = row.updated = ctx.now;
    if (ctx.storage.InsertPainting(row) == InsertResult::Duplicate)
        return ApiResponse::Text(400, "painting id already used");
    ctx.FeedChanged();
    return ApiResponse::Text(200, id);
}

ApiResponse HandleUploadStep2(RequestContext& ctx) {
    auto parent = OpenStepOne(ctx, ctx.route.Get("id"));
    if (!parent) return ApiResponse::Text(400, "no such unfinished painting");
    std::string theme;
    if (auto refused = CheckTheme(ctx, theme)) return *refused;
    if (!ctx.route.Has("theme")) theme = parent->theme;
    std::string hash;
    if (auto refused = CheckAndStoreUpload(ctx, hash)) return *refused;
    PaintingRow row;
    row.step = 2;
    row.theme = theme;
    row.imageHash = hash;
    row.originalHash = parent->imageHash;
    row.parentId = parent->id;
    row.creator1Id = parent->creator1Id;
    row.creator2Id = ctx.userId;
    row.created = row.updated = ctx.now;
    for (int attempt = 0; attempt < 8; ++attempt) {
        row.id = protocol::MakeFileId(ThreadRng());
        if (ctx.storage.InsertPainting(row) == InsertResult::Inserted) {
            ctx.FeedChanged();
            return ApiResponse::Text(200, row.id);
        }
    }
    return ApiResponse::Text(500, "cannot make a painting id");
}

ApiResponse HandleUploadDraft(RequestContext& ctx) {
    auto slot = ParseSlot(ctx.route.Get("slot"));
    if (!slot) return ApiResponse::Text(400, "draft slot must be 1, 2 or 3");
    std::string hash;
    if (auto refused = CheckAndStoreUpload(ctx, hash)) return *refused;
    std::string former = DraftImageOf(ctx, *slot);
    DraftRow draft = ctx.storage.SaveDraft(ctx.userId, *slot, hash, std::nullopt, RandomHexKey(), ctx.now);
    ForgetDraftImage(ctx, former, draft.imageHash);
    return ApiResponse::Text(200, DraftUrl(ctx.config, draft.draftKey));
}

ApiResponse HandleClearDraft(RequestContext& ctx) {
    auto slot = ParseSlot(ctx.route.Get("slot"));
    if (!slot) return ApiResponse::Text(400, "draft slot must be 1, 2 or 3");
    std::string former = DraftImageOf(ctx, *slot);
    ctx.storage.ClearDraft(ctx.userId, *slot, RandomHexKey(), ctx.now);
    ForgetDraftImage(ctx, former, "");
    return True();
}

ApiResponse HandleSendToDraft(RequestContext& ctx) {
    auto slot = ParseSlot(ctx.route.Get("slot"));
    if (!slot) return ApiResponse::Text(400, "draft slot must be 1, 2 or 3");
    auto painting = OpenStepOne(ctx, ctx.route.Get("id"));
    // An error status, so the client's failure path runs instead of taking the body for a URL.
    if (!painting) return ApiResponse::Text(404, "false");
    std::string former = DraftImageOf(ctx, *slot);
    DraftRow draft =
        ctx.storage.SaveDraft(ctx.userId, *slot, painting->imageHash, painting->id, RandomHexKey(), ctx.now);
    ForgetDraftImage(ctx, former, draft.imageHash);
    return ApiResponse::Text(200, DraftUrl(ctx.config, draft.draftKey));
}

namespace {

std::optional<std::string> VoteDigest(const RequestContext& ctx, bool like) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return std::nullopt;
    return VoteMemory::Digest(like ? "like" : "report", id, like ? LikeVoter(ctx) : ctx.VoterKey());
}

}  // namespace

std::optional<ApiResponse> KnownVoteReply(const RequestContext& ctx, bool like) {
    if (!ctx.votes) return std::nullopt;
    auto digest = VoteDigest(ctx, like);
    if (!digest || !ctx.votes->KnownInProcess(*digest, ctx.now)) return std::nullopt;
    return False();
}

ApiResponse HandleLike(RequestContext& ctx) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return False();
    std::string voter = LikeVoter(ctx);
    std::string digest = VoteMemory::Digest("like", id, voter);
    if (ctx.votes && ctx.votes->Known(digest, ctx.now)) return False();
    VoteResult vote = ctx.storage.AddLike(id, voter, ctx.userId, ctx.now);
    // A like is never taken back, so it may be remembered for good.
    if (ctx.votes && (vote.counted || vote.repeated)) ctx.votes->Remember(digest, ctx.now);
    // The new count reaches cached lists as they age out (response_cache.h).
    return vote.counted ? True() : False();
}

void HandleLikeThen(RequestContext& ctx, ReplySink reply, Resume resume) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) {
        reply(False());
        return;
    }
    std::string voter = LikeVoter(ctx);
    std::string digest = VoteMemory::Digest("like", id, voter);
    if (ctx.votes && ctx.votes->Known(digest, ctx.now)) {
        reply(False());
        return;
    }
    ctx.storage.AddLikeThen(
        id, voter, ctx.userId, ctx.now,
        [votes = ctx.votes, digest = std::move(digest), now = ctx.now, reply = std::move(reply),
         resume = std::move(resume)](const VoteResult& vote, std::exception_ptr error) mutable {
            if (error) {
                reply(InternalError(error));
                return;
            }
            const bool remember = votes && (vote.counted || vote.repeated);
            auto finish = [votes, digest = std::move(digest), now, reply = std::move(reply), remember,
                           counted = vote.counted]() {
                if (remember) votes->Remember(digest, now);
                reply(counted ? True() : False());
            };
            if (remember && votes->Shared() && resume) {
                resume(std::move(finish));
            } else {
                finish();
            }
        });
}

ApiResponse HandleReport(RequestContext& ctx) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return False();
    Reporter reporter = ctx.userId.empty() ? Reporter::Anonymous : Reporter::Account;
    std::string digest = VoteMemory::Digest("report", id, ctx.VoterKey());
    if (ctx.votes && ctx.votes->Known(digest, ctx.now)) return False();
    VoteResult vote = ctx.storage.AddReport(id, ctx.VoterKey(), reporter, ctx.now, ctx.config.reportsToHide);
    if (ctx.votes && (vote.counted || vote.repeated)) ctx.votes->Remember(digest, ctx.now, REPORT_MEMORY_MS);
    if (vote.counted && vote.hidden) ctx.PaintingChanged(id);
    return vote.counted ? True() : False();
}

ApiResponse HandleRemoveFromMyPaintings(RequestContext& ctx) {
    if (ctx.userId.empty()) return ApiResponse::Text(403, "log in first");
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return False();
    if (!ctx.storage.RemoveCreator(id, ctx.userId)) return False();
    ctx.PaintingChanged(id);
    return True();
}

}  // namespace server
