// The one way the game talks to its HTTP server. Four request routines (Get, Post,
// PostJson, PostPNGData), each started on a long-lived host component and reporting
// through callbacks; before a request leaves, the session token is refreshed when it is
// not valid (ResetToken), the rate limiter is asked, and "?token=" (plus "&userId=" for a
// logged-in user) is appended. Failures are logged, invalidate the token and are retried
// once. All four are built on Send(), whose Completion hears exactly once how the request
// ended; the routines' own callbacks hear successes (and Post's refusals) only. GetTexture
// downloads images (no token, no limiter) through a byte cache by URL.
//
// Static state for the whole run, never persisted. Main thread only: the requests run on
// the engine's HTTP client, which the frame loop pumps (engine/http/http_system.h).
// Depends on the engine (routines, time, HTTP, log), the protocol's token scheme and the
// user session store; nothing of the scenes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/result.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "game/net/completion.h"
#include "game/net/request_rate_limiter.h"

namespace engine {
class HttpClient;
class Texture2D;
}  // namespace engine

namespace game {

using NetTexture = std::shared_ptr<engine::Texture2D>;
using FormFields = std::vector<std::pair<std::string, std::string>>;
using Bytes = std::vector<uint8_t>;

// One server request as NetUtility sends it: the path relative to the API base URL and
// how its body is made.
struct NetRequest {
    enum class Kind {
        Get,   // GET with the token query
        Form,  // form POST of `fields` in order, with the token query
        Json,  // POST of `body` as JSON; no query, no token, no limiter
        Png,   // POST of the PNG bytes in `body` as they are, with the token query
        // POST of `body` as JSON with the token query alone; not counted by the
        // limiter (position reports, which come far more often than the rest)
        JsonWithToken,
        Binary,  // POST of the bytes in `body` as application/octet-stream, with the token query
    };
    Kind kind = Kind::Get;
    std::string uri;
    FormFields fields;
    std::string body;
    size_t maxReplyBytes = 0;  // 0: the limit of records and short texts
    // A 404 is an answer ("there is none"), completed as Refused with that status at once:
    // not logged as an error and not tried again with a new token.
    bool notFoundIsAnswer = false;

    static NetRequest Get(std::string uri);
    static NetRequest Form(std::string uri, FormFields fields);
    static NetRequest Json(std::string uri, std::string json);
    static NetRequest JsonWithToken(std::string uri, std::string json);
    static NetRequest Png(std::string uri, const Bytes& png);
    static NetRequest Binary(std::string uri, std::string bytes);
};

// The reply body of a request, or why there is none.
using NetReply = engine::Result<std::string>;

class NetUtility {
public:
    using TextCallback = std::function<void(const std::string& body)>;
    using ResultCallback = std::function<void(bool success, const std::string& body)>;
    using ErrorCallback = std::function<void()>;
    using TextureCallback = std::function<void(NetTexture texture, const Bytes& bytes)>;

    // Sends one request and completes `onDone` exactly once: with the reply body on
    // success, else with an Error (after the retry, when `autoRetry`, for failures that
    // are retried): Refused with the HTTP status when the server answered with an error
    // status, its reply body as the message as it stands; Unreachable when no answer
    // came; Failed when the answer could not be taken; Invalid for a request that could
    // not be sent as built; Cancelled when the routine was stopped or the HTTP client shut
    // down first. A form or JSON post refused with 400 is not retried, and keeps the token.
    static engine::Routine Send(NetRequest request, Completion<std::string> onDone, bool autoRetry = true);

    // GET of API base URL + uri + GetParams(). onComplete(body) on success, onError() when
    // the last attempt failed.
    static engine::Routine Get(std::string uri, TextCallback onComplete, ErrorCallback onError, bool autoRetry = true);
    // Form POST of the fields in order. onComplete(true, body), or (false, body) on status 400.
    static engine::Routine Post(std::string uri, FormFields bodyParams, ResultCallback onComplete,
                                bool autoRetry = true);
    // JSON POST with no query string at all; never touches the token or the limiter.
    static engine::Routine PostJson(std::string uri, std::string json, ResultCallback onComplete,
                                    bool autoRetry = true);
    // Raw PNG bytes as the body, declared as a form; onComplete(body) on success only.
    static engine::Routine PostPNGData(std::string uri, Bytes pngData, TextCallback onComplete,
                                       bool autoRetry = true);

    static bool TokenIsValid();
    // Fetches a new token with "token?id=" and the game id.
    static engine::Routine ResetToken();
    static std::string GetParams() { return GetTokenParam() + GetUserIdParam(); }
    static std::string GetTokenParam();
    static std::string GetUserIdParam();
    // This run's game id, made on first read.
    static const std::string& GameId();

    // Downloads `url` (or serves it from the byte cache when `useCache`), decodes it and
    // calls onGetTexture(texture, bytes); onError() when the download fails.
    static engine::Routine GetTexture(std::string url, TextureCallback onGetTexture, ErrorCallback onError,
                                      bool useCache);
    // The URL actually requested: with useCache false, "t=" and the current UTC time in
    // ticks are added so no cache on the way answers.
    static std::string GetTextureURL(std::string_view url, bool useCache);

    // The largest reply taken for a server record (JSON or a short text) and for a
    // downloaded image; a larger one ends its transfer at once and fails as Failed. The
    // largest record the server writes is a user record with its lists at their 500-entry
    // cap, about half a megabyte; a 512 x 512 canvas PNG is at most about 1 MB.
    static constexpr size_t MAX_RECORD_REPLY_BYTES = 1024u * 1024u;
    static constexpr size_t MAX_IMAGE_REPLY_BYTES = 4u * 1024u * 1024u;

    // Milliseconds since 1970-01-01 UTC, whole seconds times 1000 (as the token test reads it).
    static int64_t NowMilliseconds();

    // The state of the request layer (public for the tools and tests that inspect it).
    static RequestRateLimiter limiter;
    static std::map<std::string, Bytes> dataCache;
    static std::string token;
    static std::string id;
    static int64_t tsMod;
    static int64_t sTs;
    static int64_t validUntil;
    static std::mt19937 rnd;

    // The HTTP client requests go through (HttpClient::Main() unless replaced).
    static engine::HttpClient& Http();
    static void SetHttpClient(engine::HttpClient* client);

    // Raised as a PNG upload leaves and when its answer is in. The uploading banner
    // listens bound to itself (Add(owner, ...)), so it is never called once it is gone.
    static engine::Event<> uploadStarted;
    static engine::Event<> uploadCompleted;
    // Raised once an upload has failed for good (after its retry), so the banner does not
    // go on saying it is uploading.
    static engine::Event<> uploadFailed;

    // Forgets the token, the game id, the cache and the limiter's history, as a new run
    // would (tests, tools that switch servers).
    static void ResetForNewRun();
};

}  // namespace game
