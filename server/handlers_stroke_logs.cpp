// The stroke logs of paintings: a painter adds the log of how they made their step of a
// painting right after uploading it, and anyone may fetch it to watch the painting being
// made (a completed painting's first step under "strokelog/<id>/1"). An easel draft keeps
// its log too, so a painting continued from a draft replays whole. A log is checked whole
// before anything is stored (its layout and ranges, and that it ends in exactly the
// picture's pixels), and kept as a content-addressed blob beside the images, named by a
// row of its own, so the painting itself never depends on it.
#include <optional>
#include <string>

#include "engine/image/png_codec.h"
#include "protocol/file_id.h"
#include "protocol/stroke_log.h"
#include "server/handlers.h"
#include "server/passwords.h"

namespace server {

namespace {

// Refuses the request's log unless it reads whole and ends in exactly the picture stored
// under `imageHash`.
std::optional<ApiResponse> CheckLogEndsIn(RequestContext& ctx, const std::string& imageHash) {
    const std::string& body = ctx.request.body;
    protocol::StrokeLogError error;
    auto log = protocol::DecodeStrokeLog(body, &error);
    if (!log)
        return ApiResponse::Text(400, "stroke log refused: " + error.message + " (byte " + std::to_string(error.offset) + ")");
    auto png = ctx.images.Get(imageHash);
    if (!png) return ApiResponse::Text(500, "cannot read the painting's image");
    auto decoded = engine::DecodePng(*png);
    if (!decoded.Ok()) return ApiResponse::Text(500, "cannot read the painting's image");
    const std::string_view pixels(reinterpret_cast<const char*>(decoded.image.rgba.data()), decoded.image.rgba.size());
    if (log->canvasWidth != decoded.image.width || log->canvasHeight != decoded.image.height ||
        !protocol::StrokeLogMatchesImage(*log, pixels))
        return ApiResponse::Text(400, "stroke log refused: it does not end in this painting's picture");
    return std::nullopt;
}

// Keeps the request's log under `key`; the same log again is harmless, another refused.
ApiResponse KeepLog(RequestContext& ctx, const std::string& key) {
    const std::string& body = ctx.request.body;
    const std::string logHash = Sha256Hex(body.data(), body.size());
    auto alreadyKept = [&] {
        auto existing = ctx.storage.StrokeLogOf(key);
        return existing && *existing == logHash ? ApiResponse::Text(200, "ok")
                                                : ApiResponse::Text(409, "this painting already has a stroke log");
    };
    if (ctx.storage.StrokeLogOf(key)) return alreadyKept();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    auto hash = ctx.images.Put(bytes, &ctx.uploadHold);
    if (!hash) return ApiResponse::Text(500, "cannot store the stroke log");
    if (ctx.storage.AddStrokeLog(key, *hash, ctx.now) == InsertResult::Duplicate) return alreadyKept();
    return ApiResponse::Text(200, "ok");
}

// A draft's log is kept under its draft key, which every save makes new.
std::string DraftLogKey(const DraftRow& draft) { return "draft-" + draft.draftKey; }

std::optional<DraftRow> DraftOfSlot(RequestContext& ctx, const std::string& slotText) {
    if (slotText.size() != 1 || slotText[0] < '1' || slotText[0] > '3') return std::nullopt;
    const int slot = slotText[0] - '0';
    for (DraftRow& draft : ctx.storage.Drafts(ctx.userId))
        if (draft.slot == slot && !draft.imageHash.empty()) return draft;
    return std::nullopt;
}

}  // namespace

ApiResponse HandleUploadStrokeLog(RequestContext& ctx) {
    const std::string& id = ctx.route.Get("id");
    if (!protocol::IsValidFileId(id)) return ApiResponse::Text(400, "bad painting id");
    const std::string& body = ctx.request.body;
    if (protocol::StrokeLogTooLarge(body.size())) return ApiResponse::Text(413, "stroke log too large");
    auto painting = ctx.storage.GetPainting(id);
    if (!painting) return ApiResponse::Text(404, "no such painting");
    // Only the painter of this step may say how it was made. Anonymous painters cannot
    // prove a painting is theirs, so their paintings keep no log.
    const std::string& painter = painting->step == 2 ? painting->creator2Id : painting->creator1Id;
    if (ctx.userId.empty() || painter != ctx.userId)
        return ApiResponse::Text(403, "only the painter of this painting can add its stroke log");

    if (auto refused = CheckLogEndsIn(ctx, painting->imageHash)) return *refused;
    return KeepLog(ctx, id);
}

namespace {

ApiResponse StrokeLogReply(Storage& storage, ImageStore& images, const std::string& id, bool firstStep) {
    if (!protocol::IsValidFileId(id)) return ApiResponse::Text(400, "bad painting id");
    auto painting = storage.GetPainting(id);
    if (!painting || painting->hidden) return ApiResponse::Text(404, "no such painting");
    // The first step of a completed painting is its parent's: a replay plays that log
    // before the painting's own.
    const std::string logOf = firstStep && painting->step == 2 ? painting->parentId : id;
    auto hash = storage.StrokeLogOf(logOf);
    if (!hash) return ApiResponse::Text(404, "this painting has no stroke log");
    auto bytes = images.Get(*hash);
    if (!bytes) return ApiResponse::Text(500, "cannot read the stroke log");
    ApiResponse reply;
    reply.status = 200;
    reply.contentType = "application/octet-stream";
    reply.body.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A painting's log never changes once stored.
    reply.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    reply.headers.emplace_back("ETag", "\"" + *hash + "\"");
    return reply;
}

}  // namespace

ApiResponse HandleGetStrokeLog(RequestContext& ctx) {
    bool firstStep = false;
    if (ctx.route.Has("part")) {
        if (ctx.route.Get("part") != "1") return ApiResponse::Text(400, "the part of a painting is 1 or none");
        firstStep = true;
    }
    return StrokeLogReply(ctx.storage, ctx.images, ctx.route.Get("id"), firstStep);
}

ApiResponse HandlePublicStrokeLog(Storage& storage, ImageStore& images, const std::string& paintingId, bool firstStep) {
    return StrokeLogReply(storage, images, paintingId, firstStep);
}

ApiResponse HandleUploadDraftLog(RequestContext& ctx) {
    if (protocol::StrokeLogTooLarge(ctx.request.body.size())) return ApiResponse::Text(413, "stroke log too large");
    auto draft = DraftOfSlot(ctx, ctx.route.Get("slot"));
    if (!draft) return ApiResponse::Text(404, "no draft in that slot");
    if (auto refused = CheckLogEndsIn(ctx, draft->imageHash)) return *refused;
    return KeepLog(ctx, DraftLogKey(*draft));
}

ApiResponse HandleGetDraftLog(RequestContext& ctx) {
    auto draft = DraftOfSlot(ctx, ctx.route.Get("slot"));
    if (!draft) return ApiResponse::Text(404, "no draft in that slot");
    auto hash = ctx.storage.StrokeLogOf(DraftLogKey(*draft));
    if (!hash) return ApiResponse::Text(404, "this draft has no stroke log");
    auto bytes = ctx.images.Get(*hash);
    if (!bytes) return ApiResponse::Text(500, "cannot read the stroke log");
    ApiResponse reply;
    reply.contentType = "application/octet-stream";
    reply.body.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    reply.headers.emplace_back("Cache-Control", "no-store");  // a draft changes under its slot
    return reply;
}

}  // namespace server
