// Routing, authentication and rate limiting in front of the handlers.
#include "server/game_server.h"

#include <cctype>
#include <chrono>

#include "protocol/file_id.h"
#include "protocol/fixed_paintings.h"
#include "protocol/stroke_log.h"
#include "protocol/uri_escape.h"
#include "server/entity_tag.h"
#include "server/handlers.h"
#include "server/image_folder.h"
#include "server/passwords.h"
#include "server/route_pattern.h"

namespace server {
namespace {

constexpr size_t SERVER_TOKEN_LENGTH = 32;  // hex digits of 128 random bits
// Votes remembered per process: some 30 MB at most.
constexpr size_t VOTE_MEMORY_ENTRIES = 1 << 18;
// How long a session read from the store is believed without asking it again.
// Changes made through any process reach every process's cache within a
// tenth of a second (session_cache.h); only a change made straight in the
// database waits this long.
constexpr int64_t SESSION_CACHE_MS = 60000;

enum class Access {
    Open,       // no token (the token exchange)
    Position,   // a valid session token, counted against the position allowance only
    Token,      // a valid session token
};

struct Route {
    const char* method;
    RoutePattern pattern;
    Access access;
    ApiResponse (*handler)(RequestContext&);
    bool bindsUser;  // login, sign-up, by-id: they set the session's user themselves
};

// A segment named "user" is a user id: it must be the session's user (unless
// the route binds the user itself) and never shows in a log line.
constexpr std::string_view USER_SEGMENT = "user";

const std::vector<Route>& Routes() {
    static const std::vector<Route> routes = {
        {"GET", RoutePattern("token"), Access::Open, HandleToken, false},
        {"POST", RoutePattern("playerposition/update"), Access::Position, HandlePlayerPosition, false},
        {"GET", RoutePattern("get/files/{page}/{theme?}"), Access::Token, HandleFeedPage, false},
        {"GET", RoutePattern("get/top/{page}/{theme?}"), Access::Token, HandleTop, false},
        {"GET", RoutePattern("get/topinxdays/{days}/{page}/{theme?}"), Access::Token, HandleTopInDays, false},
        {"GET", RoutePattern("get/hot/{theme?}"), Access::Token, HandleHallOfFame, false},
        {"GET", RoutePattern("piece/id/{id?}"), Access::Token, HandlePieceById, false},
        {"GET", RoutePattern("piece/deletereferencetouserfrompiece/{id}"), Access::Token, HandleRemoveFromMyPaintings,
         false},
        {"POST", RoutePattern("upload/1/{id}/{theme?}"), Access::Token, HandleUploadStep1, false},
        {"POST", RoutePattern("upload/2/{id}/{theme?}"), Access::Token, HandleUploadStep2, false},
        {"POST", RoutePattern("upload/draft/{user}/{slot}"), Access::Token, HandleUploadDraft, false},
        {"GET", RoutePattern("upload/cleardraft/{user}/{slot}"), Access::Token, HandleClearDraft, false},
        {"GET", RoutePattern("upload/sendtodraft/{user}/{id}/{slot}"), Access::Token, HandleSendToDraft, false},
        {"POST", RoutePattern("upload/log/{id}"), Access::Token, HandleUploadStrokeLog, false},
        {"GET", RoutePattern("strokelog/{id}/{part?}"), Access::Token, HandleGetStrokeLog, false},
        {"POST", RoutePattern("upload/draftlog/{user}/{slot}"), Access::Token, HandleUploadDraftLog, false},
        {"GET", RoutePattern("draftlog/{user}/{slot}"), Access::Token, HandleGetDraftLog, false},
        {"GET", RoutePattern("likes/like/{id}/{user?}"), Access::Token, HandleLike, false},
        {"GET", RoutePattern("likes/dislike/{id}"), Access::Token, HandleReport, false},
        {"POST", RoutePattern("users/login"), Access::Token, HandleLogin, true},
        {"POST", RoutePattern("users/signup"), Access::Token, HandleSignUp, true},
        {"GET", RoutePattern("users/byid/{user}"), Access::Token, HandleUserById, true},
        {"POST", RoutePattern("users/logout"), Access::Token, HandleLogout, true},
        {"GET", RoutePattern("users/removefromuserlikedpieceids/{user}/{id}"), Access::Token, HandleRemoveFromMyLikes,
         false},
        {"GET", RoutePattern("users/checkedfeed/{user}"), Access::Token, HandleCheckedFeed, false},
        {"GET", RoutePattern("collections/weekly"), Access::Token, HandleWeeklyThemes, false},
    };
    return routes;
}

std::vector<std::string> SplitRaw(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find('/', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

struct RouteMatch {
    const Route* route = nullptr;
    bool pathKnown = false;  // some route has this path, perhaps with another method
    bool emptyUser = false;  // a user segment is there but empty ("upload/draft//1")
    RouteArgs args;
};

// Matches the escaped segments after "api/"; named segments are decoded.
RouteMatch MatchRoute(const std::string& method, const std::vector<std::string>& raw, bool& badEscape) {
    RouteMatch match;
    badEscape = false;
    for (const Route& route : Routes()) {
        if (!route.pattern.Matches(raw)) continue;
        match.pathKnown = true;
        if (method != route.method) continue;
        match.route = &route;
        const size_t first = route.pattern.Literals().size();
        for (size_t i = first; i < raw.size(); ++i) {
            auto decoded = protocol::DecodePathSegment(raw[i]);
            if (!decoded) {
                badEscape = true;
                decoded = std::string();
            }
            const std::string& name = route.pattern.Names()[i - first];
            // An empty user would act for (and store under) nobody's name.
            if (name == USER_SEGMENT && decoded->empty()) match.emptyUser = true;
            match.args.Add(name, std::move(*decoded));
        }
        return match;
    }
    return match;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += "/";
        out += p;
    }
    return out;
}

// "api/" and the rest of the path, or nothing for other paths.
std::optional<std::string> ApiRest(const std::string& path) {
    static const std::string PREFIX = "/api/";
    if (path.compare(0, PREFIX.size(), PREFIX) != 0) return std::nullopt;
    return path.substr(PREFIX.size());
}

ApiResponse TooMany(int retryAfter) {
    ApiResponse r = ApiResponse::Text(429, "too many requests");
    r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return r;
}

// A stored picture as the reply, with the caching its URL allows.
ApiResponse PngReply(const std::vector<uint8_t>& bytes, const char* cacheControl) {
    ApiResponse r;
    r.contentType = "image/png";
    r.body.assign(bytes.begin(), bytes.end());
    r.headers.emplace_back("Cache-Control", cacheControl);
    return r;
}

}  // namespace

GameServer::GameServer(Storage& s, std::string dataDir, ServerConfig c, Clock k, SharedState shared)
    : storage(s),
      images(shared.images ? std::move(shared.images) : std::make_unique<ImageFolder>(std::move(dataDir))),
      config(std::move(c)),
      clock(k ? std::move(k) : Clock(SystemNowMs)),
      presence(config.positionForgetMs, shared.positions),
      addressLimiter(config.perAddress, shared.buckets, "address:"),
      tokenLimiter(config.perToken, shared.buckets, "token:"),
      positionLimiter(config.positionsPerAddress, shared.buckets, "position:"),
      positionTokenLimiter(config.positionsPerToken, shared.buckets, "position-token:"),
      tokenExchangeLimiter(config.tokensPerAddress, shared.buckets, "exchange:"),
      signUpLimiter(config.signUpsPerAddress, shared.buckets, "signup:"),
      votes(VOTE_MEMORY_ENTRIES, shared.votes),
      feedSnapshots(config.feedSnapshotMs),
      webFiles(config.webDir, StaticFilesOptions{config.webCrossOriginIsolation}),
      sessions(SESSION_CACHE_MS, std::move(shared.sessions)) {
    if (config.publicUrl.empty() || config.publicUrl.back() != '/') config.publicUrl += "/";
    // Made now, so the first login with an unknown e-mail costs no more than any other.
    DummyPasswordHash(config.passwordOpsLimit, config.passwordMemoryBytes);
}

void GameServer::SetPublicUrl(const std::string& url) {
    config.publicUrl = url;
    if (config.publicUrl.empty() || config.publicUrl.back() != '/') config.publicUrl += "/";
}

int64_t GameServer::SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ImageSweep GameServer::SweepLeftoverFiles() {
    return images.SweepLeftovers(storage.ReferencedImages(), config.leftoverGraceMs);
}

ApiResponse GameServer::Handle(const ApiRequest& request) { return *Dispatch(request, false); }

void GameServer::HandleThen(const ApiRequest& request, ReplySink reply, Resume resume) {
    auto rest = ApiRest(request.path);
    if (!rest) {
        reply(Handle(request));
        return;
    }
    std::optional<ApiResponse> now;
    try {
        now = HandleApi(request, *rest, &reply, &resume);
    } catch (const std::exception& e) {
        now = InternalError(e);
    }
    // A handler that threw after taking the sink has nobody left to tell.
    if (now && reply) reply(std::move(*now));
}

std::optional<ApiResponse> GameServer::AnswerAtOnce(const ApiRequest& request) { return Dispatch(request, true); }

std::optional<ApiResponse> GameServer::Dispatch(const ApiRequest& request, bool atOnce) {
    try {
        if (auto rest = ApiRest(request.path)) {
            if (atOnce) return ReplyFromMemory(request, *rest);
            return HandleApi(request, *rest, nullptr);
        }
        const std::string& p = request.path;
        bool read = request.method == "GET" || request.method == "HEAD";
        // The web build: files read from disk on a handler thread.
        static const std::string WEB_MOUNT = "/play/";
        if (p.rfind(WEB_MOUNT, 0) == 0) {
            if (atOnce) return std::nullopt;
            return webFiles.Serve(request, WEB_MOUNT, std::string_view(p).substr(WEB_MOUNT.size()));
        }
        if (p == "/play") {
            ApiResponse r = ApiResponse::Text(301, "moved");
            r.headers.emplace_back("Location", WEB_MOUNT);
            return r;
        }
        if (p.rfind("/images/", 0) == 0) {
            if (!read) return ApiResponse::Text(405, "method not allowed");
            const std::string rest = p.substr(8);
            if (rest.rfind(protocol::STEP_ONE_IMAGE_PREFIX, 0) == 0) {
                if (atOnce) return std::nullopt;  // a look-up in the store
                return HandleStepOneImage(rest.substr(protocol::STEP_ONE_IMAGE_PREFIX.size()));
            }
            return HandleImage(request, rest, atOnce);
        }
        if (p.rfind("/drafts/", 0) == 0) {
            if (!read) return ApiResponse::Text(405, "method not allowed");
            if (atOnce) return std::nullopt;
            return HandleDraftImage(p.substr(8));
        }
        if (read && p.rfind("/view/", 0) == 0) {
            if (atOnce) return std::nullopt;
            std::string rest = p.substr(6);
            // "<id>/strokelog" and "<id>/strokelog/1": the page's player reads the logs here.
            for (const bool firstStep : {true, false}) {
                const std::string suffix = firstStep ? "/strokelog/1" : "/strokelog";
                if (rest.size() > suffix.size() && rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    auto id = protocol::DecodePathSegment(rest.substr(0, rest.size() - suffix.size()));
                    return HandlePublicStrokeLog(storage, images, id.value_or(""), firstStep);
                }
            }
            auto id = protocol::DecodePathSegment(rest);
            return HandleViewPage(storage, config, id.value_or(""));
        }
        if (read && p == "/timelapse.js") {
            ApiResponse r = ApiResponse::Text(200, TimelapseScript());
            r.contentType = "text/javascript; charset=utf-8";
            r.headers.emplace_back("Cache-Control", "public, max-age=3600");
            r.headers.emplace_back("X-Content-Type-Options", "nosniff");
            return r;
        }
        if (read && p.rfind("/user/", 0) == 0) {
            if (atOnce) return std::nullopt;
            auto name = protocol::DecodePathSegment(p.substr(6));
            return HandleUserPage(storage, config, name.value_or(""));
        }
        if (read && p == "/") {
            ApiResponse r = ApiResponse::Text(200, "<!doctype html><title>Overpaint</title><p>Overpaint server</p>");
            r.contentType = "text/html; charset=utf-8";
            AddPageHeaders(r);
            return r;
        }
        return ApiResponse::Text(404, "not found");
    } catch (const std::exception& e) {
        return InternalError(e);
    }
}

std::optional<ApiResponse> GameServer::ReplyFromMemory(const ApiRequest& request, const std::string& rest) {
    bool badEscape = false;
    RouteMatch match = MatchRoute(request.method, SplitRaw(rest), badEscape);
    if (!match.route) {
        if (match.pathKnown) return ApiResponse::Text(405, "method not allowed");
        return ApiResponse::Text(404, "not found");
    }
    // Anything short of a cache hit (or a vote known to be counted) with a
    // cached, valid session goes the whole way on a handler thread, with
    // nothing counted here.
    const Route& route = *match.route;
    if (route.access != Access::Token || badEscape || match.emptyUser || request.body.size() > config.maxFormBytes)
        return std::nullopt;
    int64_t now = clock();
    RequestContext ctx{request, storage, images, config, presence, now, std::move(match.args), std::nullopt, "",
                       &listCache, {}};
    auto parts = protocol::SplitTokenString(ctx.QueryValue("token"), SERVER_TOKEN_LENGTH, config.tokenSettings);
    if (!parts || !protocol::IsValidGameId(parts->gameId, config.tokenSettings)) return std::nullopt;
    auto session = sessions.Get(HashToken(parts->serverToken), now);
    if (!session || !ConstantTimeEquals(session->gameId, parts->gameId) ||
        parts->numberText != std::to_string(session->number) || now >= session->validUntil)
        return std::nullopt;
    std::string passed = ctx.QueryValue("userId");
    std::string named = ctx.route.Get(USER_SEGMENT);
    if (!passed.empty() && !named.empty() && passed != named) return std::nullopt;
    std::string claimed = passed.empty() ? named : passed;
    if (!claimed.empty() && (route.bindsUser || session->userId.empty() ||
                             !ConstantTimeEquals(session->userIdHash, storage.HashUserId(claimed))))
        return std::nullopt;
    ctx.session = session;
    if (!claimed.empty()) ctx.userId = session->userId;
    std::optional<ApiResponse> reply;
    if (route.handler == HandleLike || route.handler == HandleReport) {
        ctx.votes = &votes;
        reply = KnownVoteReply(ctx, route.handler == HandleLike);
    } else if (auto key = ListCacheKey(ctx, route.handler)) {
        if (auto body = listCache.Get(*key, now)) reply = ApiResponse::Json(std::move(*body));
    }
    if (!reply) return std::nullopt;
    // The limits in the order the full path counts them for a session it knows.
    int retryAfter = 1;
    if (!RateLimiter::AllowInOrder({{&tokenLimiter, "t:" + session->tokenHash},
                                    {&addressLimiter, "a:" + request.remoteAddress}},
                                   now, &retryAfter))
        return TooMany(retryAfter);
    return reply;
}

std::optional<ApiResponse> GameServer::HandleApi(const ApiRequest& request, const std::string& rest,
                                                 ReplySink* later, const Resume* resume) {
    bool badEscape = false;
    RouteMatch match = MatchRoute(request.method, SplitRaw(rest), badEscape);
    if (!match.route) {
        if (match.pathKnown) return ApiResponse::Text(405, "method not allowed");
        return ApiResponse::Text(404, "not found");
    }
    const Route& route = *match.route;
    const bool emptyUser = match.emptyUser;
    // Only image uploads and stroke logs may be large; forms and JSON stay small.
    bool upload = route.handler == HandleUploadStep1 || route.handler == HandleUploadStep2 ||
                  route.handler == HandleUploadDraft;
    const bool strokeLog = route.handler == HandleUploadStrokeLog || route.handler == HandleUploadDraftLog;
    const size_t bodyLimit = strokeLog                              ? protocol::MAX_STROKE_LOG_BYTES
                             : upload                               ? config.maxUploadBytes
                                                                    : config.maxFormBytes;
    if (request.body.size() > bodyLimit) return ApiResponse::Text(413, "request body too large");
    int64_t now = clock();
    int retryAfter = 1;
    const std::string addressKey = "a:" + request.remoteAddress;

    RequestContext ctx{request, storage, images, config, presence, now, std::move(match.args), std::nullopt, "",
                       &listCache, {}};
    ctx.signUpLimiter = &signUpLimiter;
    ctx.feedSnapshots = &feedSnapshots;
    ctx.votes = &votes;
    if (route.access == Access::Open) {
        if (!tokenExchangeLimiter.Allow(addressKey, now, &retryAfter)) return TooMany(retryAfter);
        if (badEscape) return ApiResponse::Text(400, "bad escape in path");
        return route.handler(ctx);
    }

    // Positions arrive far more often than anything else: they have allowances
    // of their own and leave the address's and the token's others untouched.
    const bool position = route.access == Access::Position;
    RateLimiter& perAddress = position ? positionLimiter : addressLimiter;
    RateLimiter& perToken = position ? positionTokenLimiter : tokenLimiter;

    // The session: the token string undone, its session found by the token's hash,
    // and the game id and issued number matched.
    std::string tokenString = ctx.QueryValue("token");
    auto parts = protocol::SplitTokenString(tokenString, SERVER_TOKEN_LENGTH, config.tokenSettings);
    const bool wellFormed = parts && protocol::IsValidGameId(parts->gameId, config.tokenSettings);
    auto matches = [&](const std::optional<SessionRow>& row) {
        return row && ConstantTimeEquals(row->gameId, parts->gameId) &&
               parts->numberText == std::to_string(row->number);
    };
    std::optional<SessionRow> session;
    // A position report from a session the shared cache holds is checked,
    // limited and recorded in one step where the positions are kept; any
    // other goes the long way below, which answers it the same.
    std::optional<std::vector<std::string>> reported;
    bool looked = false;
    if (wellFormed && position && !badEscape && !emptyUser) {
        if (auto step = ReportInOneStep(request, HashToken(parts->serverToken), *parts, addressKey, now)) {
            looked = true;
            session = step->session;
            if (step->passed && !step->allowed) return TooMany(step->retryAfterSeconds);
            if (step->allowed) reported = std::move(step->hereJson);
        }
    }
    if (wellFormed && !looked) session = sessions.Get(HashToken(parts->serverToken), now);
    const bool known = matches(session);
    if (reported && !known) throw std::runtime_error("the position script passed a session that does not match");
    if (reported) {
        // Checked and limited already, by the same rules.
    } else if (known) {
        // A session known here is held to its own allowance first, so one
        // player flooding does not spend the allowance of everyone behind the
        // same address.
        if (!RateLimiter::AllowInOrder({{&perToken, "t:" + session->tokenHash}, {&perAddress, addressKey}}, now,
                                       &retryAfter))
            return TooMany(retryAfter);
    } else {
        // Unknown tokens cost a store read: the address pays for them.
        if (!perAddress.Allow(addressKey, now, &retryAfter)) return TooMany(retryAfter);
        if (!wellFormed) return ApiResponse::Text(401, "token missing or unknown");
        // The one-step report has read the cache already: what it found stands.
        if (!looked || !session) session = FindSession(HashToken(parts->serverToken), now, looked);
        if (!matches(session)) return ApiResponse::Text(401, "token missing or unknown");
    }
    if (now >= session->validUntil) return ApiResponse::Text(401, "token expired");
    if (!known && !perToken.Allow("t:" + session->tokenHash, now, &retryAfter)) return TooMany(retryAfter);
    ctx.session = session;
    ctx.sessionChanged = [this, now](const SessionRow& changed) { sessions.Changed(changed, now); };
    if (badEscape) return ApiResponse::Text(400, "bad escape in path");
    if (emptyUser) return ApiResponse::Text(400, "empty user in path");

    if (!route.bindsUser) {
        // Acting as a user needs the session's user. A session without a user
        // takes the named user: the id is the user's secret, the same proof that
        // users/byid accepts.
        auto actAs = [&](const std::string& claimed) {
            if (session->userId.empty()) {
                auto user = IsValidUserId(claimed) ? storage.FindUserById(claimed) : std::nullopt;
                if (!user) return false;
                ctx.BindUser(*user);
            } else if (!ConstantTimeEquals(session->userIdHash, storage.HashUserId(claimed))) {
                return false;
            }
            ctx.userId = ctx.session->userId;
            return true;
        };
        std::string passed = ctx.QueryValue("userId");
        if (auto named = ctx.route.Find(USER_SEGMENT)) {
            // A path that names a user is that user's business only.
            if (!passed.empty() && passed != *named) return ApiResponse::Text(403, "wrong user");
            if (!actAs(*named)) return ApiResponse::Text(403, "wrong user");
        } else if (!passed.empty()) {
            // Elsewhere "userId" only says who is asking. An id the server does
            // not know or that is not the session's (a login the client kept
            // from another server or an older session) leaves the request
            // anonymous, so the museum still fills instead of refusing it all.
            actAs(passed);
        }
    }
    if (reported) return PositionReply(*reported);
    if (later && route.handler == HandleLike) {
        // A new like would hold this thread through the writer's commit.
        HandleLikeThen(ctx, std::move(*later), resume ? *resume : Resume{});
        return std::nullopt;
    }
    return route.handler(ctx);
}

std::optional<GuardedReport> GameServer::ReportInOneStep(const ApiRequest& request, const std::string& tokenHash,
                                                         const protocol::TokenStringParts& parts,
                                                         const std::string& addressKey, int64_t now) {
    // Only where the buckets are shared too; a body the handler refuses goes
    // the long way, so that its answer comes after the allowances as always.
    ReportGuard guard{tokenHash, parts.gameId, parts.numberText, {}};
    for (auto [limiter, key] : {std::pair<RateLimiter*, std::string>{&positionTokenLimiter, "t:" + tokenHash},
                                std::pair<RateLimiter*, std::string>{&positionLimiter, addressKey}}) {
        if (limiter->Lifted()) continue;
        if (!limiter->Shared()) return std::nullopt;
        guard.takes.emplace_back(limiter->SharedName(key), limiter->Limit());
    }
    if (!sessions.Shared()) return std::nullopt;
    auto info = ReadPositionReport(request.body);
    if (!info) return std::nullopt;
    return presence.ReportGuarded(guard, *info, now);
}

std::optional<SessionRow> GameServer::FindSession(const std::string& tokenHash, int64_t now, bool cacheRead) {
    if (!cacheRead) {
        if (auto cached = sessions.Get(tokenHash, now)) return cached;
    }
    auto session = storage.FindSession(tokenHash);
    if (session) sessions.Fill(*session, now);
    return session;
}

std::optional<ApiResponse> GameServer::HandleImage(const ApiRequest& request, const std::string& rest,
                                                   bool atOnce) const {
    if (rest.size() != 68 || rest.compare(64, 4, ".png") != 0) return ApiResponse::Text(404, "not found");
    std::string hash = rest.substr(0, 64);
    if (!ImageStore::IsValidHash(hash)) return ApiResponse::Text(404, "not found");
    // Content-addressed: the bytes under this URL never change, so the hash is
    // the entity tag and a client holding it needs no bytes.
    const char* immutable = "public, max-age=31536000, immutable";
    std::string etag = "\"" + hash + "\"";
    std::optional<std::vector<uint8_t>> bytes;
    if (!atOnce || images.ReadsAreLocal()) {
        bytes = images.Get(hash);
    } else {
        bytes = images.Cached(hash);
        if (!bytes) return std::nullopt;  // a database read: not on a connection thread
    }
    if (!bytes) return ApiResponse::Text(404, "not found");
    if (EntityTagMatches(request.ifNoneMatch, etag)) {
        ApiResponse r;
        r.status = 304;
        r.contentType.clear();
        r.headers.emplace_back("Cache-Control", immutable);
        r.headers.emplace_back("ETag", etag);
        return r;
    }
    ApiResponse r = PngReply(*bytes, immutable);
    r.headers.emplace_back("ETag", etag);
    return r;
}

ApiResponse GameServer::HandleStepOneImage(const std::string& rest) {
    if (rest.size() < 5 || rest.compare(rest.size() - 4, 4, ".png") != 0) return ApiResponse::Text(404, "not found");
    const std::string id = rest.substr(0, rest.size() - 4);
    if (!protocol::IsValidFileId(id)) return ApiResponse::Text(404, "not found");
    auto painting = storage.GetPainting(id);
    if (!painting || painting->hidden) return ApiResponse::Text(404, "not found");
    const std::string& hash = painting->originalHash.empty() ? painting->imageHash : painting->originalHash;
    auto bytes = images.Get(hash);
    if (!bytes) return ApiResponse::Text(404, "not found");
    // The painting may be hidden or removed later: kept for a while only.
    return PngReply(*bytes, "public, max-age=3600");
}

ApiResponse GameServer::HandleDraftImage(const std::string& rest) {
    if (rest.size() != 36 || rest.compare(32, 4, ".png") != 0) return ApiResponse::Text(404, "not found");
    std::string key = rest.substr(0, 32);
    if (!IsValidUserId(key)) return ApiResponse::Text(404, "not found");
    auto hash = storage.DraftImage(key);
    auto bytes = hash ? images.Get(*hash) : std::nullopt;
    if (!bytes) return ApiResponse::Text(404, "not found");
    // A draft changes under the same URL.
    return PngReply(*bytes, "no-cache, no-store, must-revalidate");
}

std::string RedactedRoute(const ApiRequest& request) {
    const std::string& p = request.path;
    if (auto rest = ApiRest(p)) {
        bool badEscape = false;
        auto raw = SplitRaw(*rest);
        RouteMatch match = MatchRoute(request.method, raw, badEscape);
        if (!match.route) return "/api/(unknown)";
        std::vector<std::string> shown = match.route->pattern.Literals();
        const size_t first = shown.size();
        const auto& fields = match.args.Fields();
        for (size_t i = 0; i < fields.size(); ++i)
            shown.push_back(fields[i].first == USER_SEGMENT ? "{user}" : raw[first + i]);
        return "/api/" + Join(shown);
    }
    if (p.rfind("/drafts/", 0) == 0) return "/drafts/{key}";
    if (p.rfind("/images/", 0) == 0 || p.rfind("/view/", 0) == 0 || p.rfind("/user/", 0) == 0 || p == "/" ||
        p == "/play" || p.rfind("/play/", 0) == 0 ||
        p == "/timelapse.js") {
        if (p.size() > 200) return p.substr(0, 200) + "...";
        return p;
    }
    return "(unknown path)";
}

std::string GameServer::LogLine(const ApiRequest& request, const ApiResponse& response, double milliseconds) const {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", milliseconds);
    std::string method = request.method.size() <= 8 ? request.method : "?";
    // The query string carries the token and the user id: it is never written.
    return method + " " + RedactedRoute(request) + (request.query.empty() ? "" : "?[redacted]") + " " +
           std::to_string(response.status) + " " + ms + "ms" +
           (response.logNote.empty() ? "" : " " + response.logNote);
}

}  // namespace server
