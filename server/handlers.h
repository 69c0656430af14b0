// The API's handlers: plain functions from a decoded, authenticated request
// (RequestContext) to a response. game_server.cpp routes to them; tests can call
// them through GameServer::Handle without sockets.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "protocol/records.h"
#include "server/feed_snapshots.h"
#include "server/http_types.h"
#include "server/image_store.h"
#include "server/presence_table.h"
#include "server/rate_limiter.h"
#include "server/response_cache.h"
#include "server/route_pattern.h"
#include "server/server_config.h"
#include "server/storage.h"
#include "server/vote_memory.h"

namespace server {

struct RequestContext {
    const ApiRequest& request;
    Storage& storage;
    ImageStore& images;
    const ServerConfig& config;
    PresenceTable& presence;
    int64_t now = 0;
    RouteArgs route;                    // the path's named segments, decoded
    std::optional<SessionRow> session;  // the checked session (absent for unauthenticated routes)
    std::string userId;                 // internal key of the session's user, when the request acted as that user
    ResponseCache* listCache = nullptr; // list replies; told of the writes that change them
    std::function<void(const SessionRow&)> sessionChanged;  // keeps the session cache in step
    RateLimiter* signUpLimiter = nullptr;
    FeedSnapshots* feedSnapshots = nullptr;  // the lists feed pages are dealt from
    ImageStore::Hold uploadHold{};      // the stored upload's image, until the request's row is written
    VoteMemory* votes = nullptr;        // likes and reports known to be counted

    // Binds the request's session to the user, in the store and in the cache.
    void BindUser(const UserRow& user) {
        storage.BindSession(session->tokenHash, user.id);
        session->userId = user.id;
        session->userIdHash = user.idHash;
        if (sessionChanged) sessionChanged(*session);
    }

    // Ends the request's session: its token is refused from now on.
    void EndSession() {
        storage.DeleteSession(session->tokenHash);
        session->validUntil = 0;
        session->userId.clear();
        session->userIdHash.clear();
        if (sessionChanged) sessionChanged(*session);
    }

    // A painting was added or completed: feed pages change.
    void FeedChanged() const {
        if (listCache) listCache->FeedChanged();
    }
    // A painting left the lists or shows other creators: the lists holding it change.
    void PaintingChanged(const std::string& paintingId) const {
        if (listCache) listCache->PaintingChanged(paintingId);
    }

    // "u:" + the user's internal key for a request made as a user, else "a:" + a
    // digest of the address the request came from (VoterAddress).
    std::string VoterKey() const;
    std::string QueryValue(const std::string& key) const;
};

// URLs handed out.
std::string ImageUrl(const ServerConfig& config, const std::string& hash);
std::string DraftUrl(const ServerConfig& config, const std::string& draftKey);
protocol::FileData ToFileData(const ServerConfig& config, const PaintingRow& row);
std::vector<protocol::FileData> ToFileData(const ServerConfig& config, const std::vector<PaintingRow>& rows);
protocol::UserRecord BuildUserRecord(RequestContext& ctx, const UserRow& user);

// Decodes an x-www-form-urlencoded body; nothing when an escape is broken.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseForm(const std::string& body);
// Whole decimal number in [min, max], or nothing.
std::optional<int64_t> ParseBoundedInt(const std::string& text, int64_t min, int64_t max);
bool IsValidUserId(const std::string& id);  // 32 lower-case hex digits
// The first line of an error message with long runs of letters and digits (ids,
// hashes, tokens a database might quote) blanked out.
std::string SafeLogText(const std::string& message);
// The 500 reply to a request that threw, the error's text (made safe) in the log note.
ApiResponse InternalError(const std::exception& error);
ApiResponse InternalError(std::exception_ptr error);
// The address anonymous votes are counted by: an IPv4 address (IPv4-mapped ones
// unwrapped) as it is, an IPv6 address by its /64 network.
std::string VoterAddress(const std::string& remoteAddress);

// The upload check: a 512 x 512 8-bit RGBA PNG within the size cap, decoded under
// libpng limits and re-encoded. On success `stored` holds the hash of the stored
// re-encoded image, held by ctx.uploadHold; otherwise the response to send.
std::optional<ApiResponse> CheckAndStoreUpload(RequestContext& ctx, std::string& stored);

// Painting feeds (feed_composer.cpp).
// The list cache's key of a request to `handler`, a list route; nothing for other routes.
std::optional<std::string> ListCacheKey(const RequestContext& ctx, ApiResponse (*handler)(RequestContext&));
ApiResponse HandleFeedPage(RequestContext& ctx);      // get/files/<page>[/<theme>]
ApiResponse HandleTop(RequestContext& ctx);           // get/top/<page>[/<theme>]
ApiResponse HandleTopInDays(RequestContext& ctx);     // get/topinxdays/<days>/<page>[/<theme>]
ApiResponse HandleHallOfFame(RequestContext& ctx);    // get/hot[/<theme>]

// Paintings, votes and drafts (handlers_paintings.cpp).
ApiResponse HandlePieceById(RequestContext& ctx);           // piece/id/<id>
ApiResponse HandleUploadStep1(RequestContext& ctx);         // upload/1/<id>[/<theme>]
ApiResponse HandleUploadStep2(RequestContext& ctx);         // upload/2/<id>[/<theme>]
ApiResponse HandleUploadDraft(RequestContext& ctx);         // upload/draft/<user>/<slot>
ApiResponse HandleClearDraft(RequestContext& ctx);          // upload/cleardraft/<user>/<slot>
ApiResponse HandleSendToDraft(RequestContext& ctx);         // upload/sendtodraft/<user>/<id>/<slot>
ApiResponse HandleUploadStrokeLog(RequestContext& ctx);     // upload/log/<id>
ApiResponse HandleGetStrokeLog(RequestContext& ctx);        // strokelog/<id>[/1]
ApiResponse HandleUploadDraftLog(RequestContext& ctx);      // upload/draftlog/<user>/<slot>
ApiResponse HandleGetDraftLog(RequestContext& ctx);         // draftlog/<user>/<slot>
ApiResponse HandleLike(RequestContext& ctx);                // likes/like/<id>[/<user>]
// HandleLike's answer without holding the thread while a new like is made
// durable: `reply` gets it then. Takes from `ctx` all it needs before it returns.
// With a shared vote set, remembering the like is a round trip: it is done
// through `resume` (when given), off the thread that tells of commits.
void HandleLikeThen(RequestContext& ctx, ReplySink reply, Resume resume);
// The answer to a like (or report) this process already knows was counted, from
// its own memory only; nothing when it must be asked elsewhere.
std::optional<ApiResponse> KnownVoteReply(const RequestContext& ctx, bool like);
ApiResponse HandleReport(RequestContext& ctx);              // likes/dislike/<id>
ApiResponse HandleRemoveFromMyPaintings(RequestContext& ctx);  // piece/deletereferencetouserfrompiece/<id>

// Accounts, themes, presence (handlers_users.cpp).
ApiResponse HandleToken(RequestContext& ctx);               // token?id=<game id>
ApiResponse HandleLogin(RequestContext& ctx);               // users/login
ApiResponse HandleSignUp(RequestContext& ctx);              // users/signup
ApiResponse HandleUserById(RequestContext& ctx);            // users/byid/<user>
ApiResponse HandleLogout(RequestContext& ctx);              // users/logout
ApiResponse HandleRemoveFromMyLikes(RequestContext& ctx);   // users/removefromuserlikedpieceids/<user>/<id>
ApiResponse HandleCheckedFeed(RequestContext& ctx);         // users/checkedfeed/<user>
ApiResponse HandleWeeklyThemes(RequestContext& ctx);        // collections/weekly
ApiResponse HandlePlayerPosition(RequestContext& ctx);      // playerposition/update
// A position report's body as HandlePlayerPosition takes it; otherwise nothing
// and, in `refusal`, the answer it gives.
std::optional<protocol::PlayerPosInfo> ReadPositionReport(const std::string& body, ApiResponse* refusal = nullptr);
// HandlePlayerPosition's answer once the report is recorded.
ApiResponse PositionReply(std::vector<protocol::PlayerPosInfo> here);
// The same answer from the players' poses as protocol::ToJsonText writes each.
ApiResponse PositionReply(const std::vector<std::string>& hereJson);

// Web pages (web_pages.cpp).
ApiResponse HandleViewPage(Storage& storage, const ServerConfig& config, const std::string& paintingId);
ApiResponse HandleUserPage(Storage& storage, const ServerConfig& config, const std::string& username);
std::string HtmlEscape(const std::string& text);
// The headers every HTML page carries: no sniffing, no scripts, no framing.
void AddPageHeaders(ApiResponse& response);
// The painting page's timelapse player script, served at "/timelapse.js".
const std::string& TimelapseScript();
// "/view/<id>/strokelog[/1]": a painting's stroke log for the page's player, as public as
// the painting itself.
ApiResponse HandlePublicStrokeLog(Storage& storage, ImageStore& images, const std::string& paintingId, bool firstStep);

// A new draft key: 128 random bits as hex.
std::string RandomHexKey();

// A per-thread generator seeded from the system's entropy.
std::mt19937& ThreadRng();

}  // namespace server
