// The game server's request handling: routes every path of the API, the image
// host ("images/", "drafts/") and the web pages ("view/", "user/") to plain
// handler functions over the storage interface, and the web build ("play/",
// static_files.h). The HTTP transport
// (http_server.h) only turns sockets into ApiRequest and back.
//
// Checks made here before any handler runs: per-address and per-token rate
// limits (positions and token exchanges have their own allowances; a session
// known here is held to its token's allowance before its address's), the session
// token of every API request but the token exchange,
// and that a user id named in the path or passed as "userId" is the session's
// user (403 otherwise). Log lines name the route, never the query string, a
// token, a password or a user id.
//
// Must not depend on sockets or anything of the engine but the PNG codec.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "protocol/token_scheme.h"
#include "server/feed_snapshots.h"
#include "server/http_types.h"
#include "server/image_store.h"
#include "server/presence_table.h"
#include "server/rate_limiter.h"
#include "server/response_cache.h"
#include "server/server_config.h"
#include "server/session_cache.h"
#include "server/shared_state.h"
#include "server/static_files.h"
#include "server/storage.h"
#include "server/vote_memory.h"

namespace server {

class GameServer {
public:
    using Clock = std::function<int64_t()>;  // ms since 1970-01-01 UTC
    // `storage` must outlive the server; images live under `dataDir` unless
    // `shared` names a backend for them. What `shared` leaves empty is kept in
    // this process.
    GameServer(Storage& storage, std::string dataDir, ServerConfig config, Clock clock = {},
               SharedState shared = {});

    // Any thread may call these at once.
    ApiResponse Handle(const ApiRequest& request);
    // Handle that may answer later: a request that would wait on the store's
    // commit (a new like) hands `reply` on and frees the calling thread; `reply`
    // is then called on the store's completion thread, or through `resume` when
    // what is left to do would wait there. Called exactly once.
    void HandleThen(const ApiRequest& request, ReplySink reply, Resume resume = {});
    // The reply when it is made from memory at once (the front page, a stored
    // image, a list reply in the list cache, a repeated vote, a path no route has), for the
    // connection thread to send without a trip through the handler pool. Nothing
    // when the request needs the store or slow work; then nothing was counted
    // against any limit, and Handle answers it in full. With shared rate-limit
    // buckets (Redis) the limits of such a reply cost a round trip to them,
    // bounded by the client's timeout.
    std::optional<ApiResponse> AnswerAtOnce(const ApiRequest& request);
    // The log line for a handled request: method, route, status, milliseconds.
    std::string LogLine(const ApiRequest& request, const ApiResponse& response, double milliseconds) const;

    Storage& Store() { return storage; }
    ImageStore& Images() { return images; }
    const ServerConfig& Config() const { return config; }
    int64_t Now() const { return clock(); }

    // Removes what a crash can leave behind in the image directory: temporary
    // files of unfinished writes and images no painting or draft names. For the
    // start, before requests arrive.
    ImageSweep SweepLeftoverFiles();

    // Sets the base of handed-out URLs (used when the port is known only after binding).
    void SetPublicUrl(const std::string& url);

    static int64_t SystemNowMs();

private:
    friend struct RequestContext;
    Storage& storage;
    ImageStore images;
    ServerConfig config;
    Clock clock;
    PresenceTable presence;
    RateLimiter addressLimiter;
    RateLimiter tokenLimiter;
    RateLimiter positionLimiter;
    RateLimiter positionTokenLimiter;
    RateLimiter tokenExchangeLimiter;
    RateLimiter signUpLimiter;
    ResponseCache listCache;
    VoteMemory votes;
    FeedSnapshots feedSnapshots;
    StaticFiles webFiles;  // ServerConfig::webDir under "/play/"

    // A position report's session check, allowances and recording in one
    // step of the shared position table; nothing when they are not all shared
    // or the body is one the handler refuses.
    std::optional<GuardedReport> ReportInOneStep(const ApiRequest& request, const std::string& tokenHash,
                                                 const protocol::TokenStringParts& parts,
                                                 const std::string& addressKey, int64_t now);
    // The cache first (unless `cacheRead`: read already, holding nothing),
    // then the store (filling the cache).
    std::optional<SessionRow> FindSession(const std::string& tokenHash, int64_t now, bool cacheRead = false);
    SessionCache sessions;

    std::optional<ApiResponse> Dispatch(const ApiRequest& request, bool atOnce);
    // Nothing when the reply went to `later` (which is then taken), or will.
    std::optional<ApiResponse> HandleApi(const ApiRequest& request, const std::string& rest, ReplySink* later,
                                         const Resume* resume = nullptr);
    std::optional<ApiResponse> ReplyFromMemory(const ApiRequest& request, const std::string& rest);
    std::optional<ApiResponse> HandleImage(const ApiRequest& request, const std::string& rest, bool atOnce) const;
    // "1_<id>.png": the step-one image of painting `id`, as the image host names it.
    ApiResponse HandleStepOneImage(const std::string& rest);
    ApiResponse HandleDraftImage(const std::string& rest);
};

// The route of a request with user ids and draft keys blanked out, for logs.
std::string RedactedRoute(const ApiRequest& request);

}  // namespace server
