// The request routines. Send() waits for its HTTP answer by polling a small shared
// record once a frame; a guard in the routine's frame cancels the request when the
// routine ends first (its host was destroyed), so no HTTP callback ever outlives its
// routine, and the routine's Completion, dropped uncalled with the frame, reports
// Cancelled. Retries are a loop inside one routine, so one Completion sees one end.
#include "game/net/net_utility.h"

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <optional>
#include <string_view>

#include "engine/core/log.h"
#include "engine/http/http_client.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/png_loader.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"

namespace game {
namespace {

using engine::Error;
using engine::ErrorKind;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpResult;
using engine::Log;

// A Retry-After of whole seconds (the server never sends the date form); 0 when absent
// or unreadable, and at most a day so a broken header cannot promise a wait of years.
int RetryAfterSeconds(std::string_view header) {
    while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
    int64_t seconds = 0;
    size_t digits = 0;
    for (char c : header) {
        if (c < '0' || c > '9') break;
        // Clamping at each digit keeps the running value at 86400 or less, so a long run of digits
        // cannot overflow it. "120" gives 120, "90000" gives 86400, and a text that starts with a
        // letter reads no digit and gives 0.
        seconds = std::min<int64_t>(seconds * 10 + (c - '0'), 24 * 60 * 60);
        ++digits;
    }
    return digits == 0 ? 0 : static_cast<int>(seconds);
}

// The record a waiting routine shares with the HTTP callback. The answer is stored before done is
// set, so code that has waited for done may dereference the answer without testing it. The client
// pointer is not owned and has to outlive the call, since the guard cancels through it.
struct HttpCall {
    engine::HttpClient* client = nullptr;
    engine::HttpRequestId requestId = 0;
    bool done = false;
    std::optional<engine::Result<HttpResponse>> answer;

    // A usable answer with a status below 400.
    bool Succeeded() const { return answer && answer->ok() && answer->value().Succeeded(); }
};

// Releases the request when the routine ends, however it ends.
class HttpCallGuard {
public:
    explicit HttpCallGuard(std::shared_ptr<HttpCall> c) : call(std::move(c)) {}
    ~HttpCallGuard() {
        // Only a request still in flight is cancelled. The guard holds its own reference, so the
        // record is still there when a destroyed routine frame unwinds.
        if (call && !call->done) call->client->Cancel(call->requestId);
    }
    HttpCallGuard(const HttpCallGuard&) = delete;
    HttpCallGuard& operator=(const HttpCallGuard&) = delete;

private:
    std::shared_ptr<HttpCall> call;
};

// The callback holds the record weakly: once the routine and its guard have let go, a late answer
// finds nothing to lock and is dropped. The record exists before Submit, so an answer delivered
// during that call would be stored as well.
std::shared_ptr<HttpCall> StartCall(HttpRequest request) {
    auto call = std::make_shared<HttpCall>();
    call->client = &NetUtility::Http();
    std::weak_ptr<HttpCall> weak = call;
    call->requestId = call->client->Submit(std::move(request), [weak](engine::Result<HttpResponse> answer) {
        if (auto c = weak.lock()) {
            c->answer.emplace(std::move(answer));
            c->done = true;
        }
    });
    return call;
}

engine::WaitUntil Finished(const std::shared_ptr<HttpCall>& call) {
    return engine::WaitUntil{[call] { return call->done; }};
}

// Only waits for a free slot and takes none. The caller has to call RequestMade right after the
// wait, with no other wait between, or another routine could pass on the same slot.
engine::WaitUntil LimiterAllows() {
    return engine::WaitUntil{[] { return NetUtility::limiter.CanMakeRequest(); }};
}

std::string TokenUrlSegment() { return "token?id=" + protocol::EscapeQueryComponent(NetUtility::GameId()); }

// Applies a token reply's fields; nothing when fewer than token, tsMod and validUntil read.
engine::Status ApplyTokenReply(const std::string& body) {
    protocol::DecodedTokenReply decoded = protocol::DecodeTokenReply(body);
    // Returns before the first assignment, so a malformed reply leaves the token, its time offset
    // and its expiry as they were.
    if (decoded.fields < 3) return Error::Make(ErrorKind::Failed, "malformed token reply");
    NetUtility::token = decoded.reply.token;
    NetUtility::tsMod = decoded.reply.tsMod;
    NetUtility::validUntil = decoded.reply.validUntil;
    // The fourth field is optional. Without it the earlier sTs stays and GetTokenParam goes on
    // adding it to tsMod.
    if (decoded.fields >= 4 && decoded.reply.sTs) NetUtility::sTs = *decoded.reply.sTs;
    return {};
}

// The query is built from the token state at the moment of the call, so this has to run after any
// ResetToken and again for each attempt. Json alone goes without a query, and JsonWithToken leaves
// out the user id.
HttpRequest BuildHttpRequest(const NetRequest& request) {
    switch (request.kind) {
        case NetRequest::Kind::Get: return HttpRequest::Get(NetSettings::apiBaseUrl + request.uri + NetUtility::GetParams());
        case NetRequest::Kind::Form:
            return HttpRequest::PostForm(NetSettings::apiBaseUrl + request.uri + NetUtility::GetParams(), protocol::EncodeForm(request.fields));
        case NetRequest::Kind::Json: return HttpRequest::PostJson(NetSettings::apiBaseUrl + request.uri, request.body);
        case NetRequest::Kind::JsonWithToken:
            return HttpRequest::PostJson(NetSettings::apiBaseUrl + request.uri + NetUtility::GetTokenParam(), request.body);
        // Leaves the switch for the shared return at the end, which sends the bytes unencoded
        // although it declares them as a form.
        case NetRequest::Kind::Png: break;
        case NetRequest::Kind::Binary:
            return HttpRequest::PostRaw(NetSettings::apiBaseUrl + request.uri + NetUtility::GetParams(), request.body,
                                        "application/octet-stream");
    }
    return HttpRequest::PostRaw(NetSettings::apiBaseUrl + request.uri + NetUtility::GetParams(), request.body,
                                "application/x-www-form-urlencoded");
}

// Every server reply is a record or a short text (an id, a URL), whatever was sent.
HttpRequest ToHttpRequest(const NetRequest& request) {
    HttpRequest http = BuildHttpRequest(request);
    http.maxResponseBytes = request.maxReplyBytes ? request.maxReplyBytes : NetUtility::MAX_RECORD_REPLY_BYTES;
    return http;
}

HttpRequest RecordRequest(std::string url) {
    HttpRequest http = HttpRequest::Get(std::move(url));
    http.maxResponseBytes = NetUtility::MAX_RECORD_REPLY_BYTES;
    return http;
}

// Not owned; null selects the main client. A replacement has to stay alive until the calls started
// on it have ended, because each call keeps the pointer for its cancellation.
engine::HttpClient* httpOverride = nullptr;

// Paths name user ids, which are secrets: the logged path shows them masked.
std::string ForLog(const std::string& uri) {
    auto userId = LoginManager::CurrentID();
    if (!userId) return uri;
    std::string out = uri;
    for (size_t at = out.find(*userId); at != std::string::npos; at = out.find(*userId, at + 4)) {
        out.replace(at, userId->size(), "****");
    }
    return out;
}

}  // namespace

RequestRateLimiter NetUtility::limiter;
std::map<std::string, Bytes> NetUtility::dataCache;
std::string NetUtility::token;
std::string NetUtility::id;
int64_t NetUtility::tsMod = 0;
int64_t NetUtility::sTs = 0;
// In milliseconds since 1970. Both the initial 0 and the -1 that Send writes after a failure read
// as expired, so the next request that needs a token fetches one first.
int64_t NetUtility::validUntil = 0;
// Seeded once per run from the system's random source. The game id is drawn from it, and so is the
// identity of a logged-out player in the gallery.
std::mt19937 NetUtility::rnd{std::random_device{}()};
engine::Event<> NetUtility::uploadStarted;
engine::Event<> NetUtility::uploadCompleted;
engine::Event<> NetUtility::uploadFailed;

engine::HttpClient& NetUtility::Http() { return httpOverride ? *httpOverride : engine::HttpClient::Main(); }

void NetUtility::SetHttpClient(engine::HttpClient* client) { httpOverride = client; }

int64_t NetUtility::NowMilliseconds() {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<int64_t>(seconds.count()) * 1000;
}

// Gives the token up two seconds early, so that it does not run out on the way to the server. With
// validUntil at 100000, a clock of 97000 passes and one of 98000 does not.
bool NetUtility::TokenIsValid() { return NowMilliseconds() < validUntil - 2000; }

const std::string& NetUtility::GameId() {
    // Empty means not made yet. The id is then kept, so the token request and the token strings
    // built later name the same id until ResetForNewRun clears it.
    if (id.empty()) id = protocol::MakeGameId(rnd, NetSettings::tokenSettings);
    return id;
}

std::string NetUtility::GetTokenParam() {
    std::string tokenString = protocol::BuildTokenString(GameId(), token, tsMod + sTs, NetSettings::tokenSettings);
    return "?token=" + protocol::EscapeQueryComponent(tokenString);
}

// Starts with "&", so it can only follow the "?token=" of GetTokenParam, the order GetParams
// keeps. For a logged-out user it is empty and the URL ends after the token.
std::string NetUtility::GetUserIdParam() {
    auto userId = LoginManager::CurrentID();
    if (!userId) return {};
    return "&userId=" + protocol::EscapeQueryComponent(*userId);
}

// Reports no result to its caller: a failure is logged and the old token state stays, so the
// waiting Send goes ahead and lets the server judge the request. It takes a limiter slot of its
// own, even when started for a kind that is otherwise not limited.
engine::Routine NetUtility::ResetToken() {
    co_await LimiterAllows();
    limiter.RequestMade();

    std::string segment = TokenUrlSegment();
    auto call = StartCall(RecordRequest(NetSettings::apiBaseUrl + segment));
    HttpCallGuard guard(call);
    co_await Finished(call);

    const engine::Result<HttpResponse>& answer = *call->answer;
    if (!answer.ok()) {
        if (answer.error().kind != ErrorKind::Cancelled) Log::Error(segment + ": Error: " + answer.error().message);
    } else if (answer->result == HttpResult::ProtocolError) {
        Log::Error(segment + ": HTTP Error: " + answer->error);
    } else if (engine::Status applied = ApplyTokenReply(answer->body); !applied.ok()) {
        Log::Error(segment + ": Error: " + applied.error().message);
    }
}

engine::Routine NetUtility::Send(NetRequest request, Completion<std::string> onDone, bool autoRetry) {
    const bool json = request.kind == NetRequest::Kind::Json;
    const bool unlimited = json || request.kind == NetRequest::Kind::JsonWithToken;
    // A refusal of a post itself (bad credentials, name taken): the token is fine and
    // trying again would change nothing.
    const bool finalOn400 = unlimited || request.kind == NetRequest::Kind::Form;
    for (int attemptsLeft = autoRetry ? 2 : 1; attemptsLeft > 0; --attemptsLeft) {
        // Raised at each attempt, so a retried upload raises it twice, while uploadFailed comes
        // only after the last attempt.
        if (request.kind == NetRequest::Kind::Png) uploadStarted.Invoke();
        // The token comes before the limiter wait because the refresh uses a slot itself: a Get
        // with an expired token takes two slots, one for the token and one for the request.
        if (!json && !TokenIsValid()) co_await ResetToken();
        if (!unlimited) {
            co_await LimiterAllows();
            limiter.RequestMade();
        }

        // Built anew in each pass, since the URL carries the token. The request is only read here,
        // so its fields and body are intact for a second attempt. Call and guard belong to the
        // loop body and are released before the next pass.
        auto call = StartCall(ToHttpRequest(request));
        HttpCallGuard guard(call);
        co_await Finished(call);

        const engine::Result<HttpResponse>& answer = *call->answer;
        Error error;
        if (answer.ok() && answer->Succeeded()) {
            if (request.kind == NetRequest::Kind::Png) uploadCompleted.Invoke();
            onDone(answer->body);
            co_return;
        }
        // Tested ahead of the general error path, so the token keeps its validity and a remaining
        // attempt is not used.
        if (answer.ok() && answer->status == 404 && request.notFoundIsAnswer) {
            onDone(Error::Make(ErrorKind::Refused, answer->body, 404));
            co_return;
        }
        if (answer.ok()) {
            Log::Error(ForLog(request.uri) + ": HTTP Error: " + answer->error);
            error = Error::Make(ErrorKind::Refused, answer->body, static_cast<int>(answer->status));
            error.retryAfterSeconds = RetryAfterSeconds(answer->Header("retry-after"));
            if (finalOn400 && answer->status == 400) {
                onDone(std::move(error));
                co_return;
            }
        } else {
            error = answer.error();
            // A cancelled call ends the routine without a log line, a retry or the loss of the
            // token, because nothing was learned about the server.
            if (error.kind == ErrorKind::Cancelled) {
                onDone(std::move(error));
                co_return;
            }
            // A GET logs every failure as an HTTP error; the posts tell the two apart.
            bool get = request.kind == NetRequest::Kind::Get;
            Log::Error(ForLog(request.uri) + (get ? ": HTTP Error: " : ": Error: ") + error.message);
        }
        // Done after the last attempt too, so the next request of another routine also starts with
        // a refresh. A Json post carried no token, so its failure says nothing about it.
        if (!json) validUntil = -1;  // the retry starts with a fresh token
        // An earlier failure goes round the loop without telling onDone. With autoRetry the
        // counter runs 2, 1 and only the second failure is reported; without it the counter starts
        // at 1 and the first one is.
        if (attemptsLeft == 1) {
            if (request.kind == NetRequest::Kind::Png) uploadFailed.Invoke();
            onDone(std::move(error));
        }
    }
}

engine::Routine NetUtility::Get(std::string uri, TextCallback onComplete, ErrorCallback onError, bool autoRetry) {
    // This is no coroutine itself: it hands back Send's routine, and the callbacks live in the
    // Completion inside that routine's frame. A cancelled request calls neither of them.
    return Send(NetRequest::Get(std::move(uri)),
                Completion<std::string>([onComplete = std::move(onComplete), onError = std::move(onError)](NetReply reply) {
                    if (reply.ok()) {
                        if (onComplete) onComplete(*reply);
                    } else if (reply.error().kind != ErrorKind::Cancelled && onError) {
                        onError();
                    }
                }),
                autoRetry);
}

namespace {

// Post's and PostJson's callback: true and the body, or false and the body of a 400.
Completion<std::string> SuccessOr400(NetUtility::ResultCallback onComplete) {
    // Other failures and cancellation reach the caller as silence, so code that needs to know of
    // every ending should use Send. The text passed with a 400 is the server's reply, which Send
    // stores as the error's message.
    return Completion<std::string>([onComplete = std::move(onComplete)](NetReply reply) {
        if (!onComplete) return;
        if (reply.ok()) {
            onComplete(true, *reply);
        } else if (reply.error().kind == ErrorKind::Refused && reply.error().status == 400) {
            onComplete(false, reply.error().message);
        }
    });
}

}  // namespace

engine::Routine NetUtility::Post(std::string uri, FormFields bodyParams, ResultCallback onComplete, bool autoRetry) {
    return Send(NetRequest::Form(std::move(uri), std::move(bodyParams)), SuccessOr400(std::move(onComplete)), autoRetry);
}

engine::Routine NetUtility::PostJson(std::string uri, std::string json, ResultCallback onComplete, bool autoRetry) {
    return Send(NetRequest::Json(std::move(uri), std::move(json)), SuccessOr400(std::move(onComplete)), autoRetry);
}

engine::Routine NetUtility::PostPNGData(std::string uri, Bytes pngData, TextCallback onComplete, bool autoRetry) {
    // The bytes are copied into the request's body, so both attempts send from that copy and not
    // from pngData.
    return Send(NetRequest::Png(std::move(uri), pngData),
                Completion<std::string>([onComplete = std::move(onComplete)](NetReply reply) {
                    if (reply.ok() && onComplete) onComplete(*reply);
                }),
                autoRetry);
}

NetRequest NetRequest::Get(std::string uri) {
    NetRequest request;
    request.uri = std::move(uri);
    return request;
}

NetRequest NetRequest::Form(std::string uri, FormFields fields) {
    NetRequest request;
    request.kind = Kind::Form;
    request.uri = std::move(uri);
    request.fields = std::move(fields);
    return request;
}

NetRequest NetRequest::Json(std::string uri, std::string json) {
    NetRequest request;
    request.kind = Kind::Json;
    request.uri = std::move(uri);
    request.body = std::move(json);
    return request;
}

NetRequest NetRequest::JsonWithToken(std::string uri, std::string json) {
    NetRequest request = Json(std::move(uri), std::move(json));
    request.kind = Kind::JsonWithToken;
    return request;
}

NetRequest NetRequest::Binary(std::string uri, std::string bytes) {
    NetRequest request;
    request.kind = Kind::Binary;
    request.uri = std::move(uri);
    request.body = std::move(bytes);
    return request;
}

NetRequest NetRequest::Png(std::string uri, const Bytes& png) {
    NetRequest request;
    request.kind = Kind::Png;
    request.uri = std::move(uri);
    request.body.assign(png.begin(), png.end());
    return request;
}

std::string NetUtility::GetTextureURL(std::string_view url, bool useCache) {
    if (useCache) return std::string(url);
    // Ticks: 100 ns units since 0001-01-01 UTC.
    constexpr int64_t TICKS_AT_UNIX_EPOCH = 621355968000000000LL;
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 are ticks: one second after the Unix epoch adds 10000000 and
    // gives 621355968010000000.
    int64_t ticks = TICKS_AT_UNIX_EPOCH + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    std::string out(url);
    // Joins an existing query or starts one: "a.png" gets "?t=" and "a.png?v=2" gets "&t=".
    out += out.find('?') != std::string::npos ? "&" : "?";
    out += "t=" + std::to_string(ticks);
    return out;
}

engine::Routine NetUtility::GetTexture(std::string url, TextureCallback onGetTexture, ErrorCallback onError,
                                       bool useCache) {
    if (useCache) {
        if (auto it = dataCache.find(url); it != dataCache.end()) {
            // A cache hit makes no request. The loader takes over the callback and the routine
            // ends here, so onError is not called on this path.
            PNGLoader::GetTextureFromBytes(it->second, std::move(onGetTexture));
            co_return;
        }
    }
    HttpRequest download = HttpRequest::Get(GetTextureURL(url, useCache));
    download.maxResponseBytes = MAX_IMAGE_REPLY_BYTES;
    auto call = StartCall(std::move(download));
    HttpCallGuard guard(call);
    co_await Finished(call);
    // True both for a call that brought no reply and for a reply with an error status; the answer
    // itself is present in either case, because the wait is over.
    if (!call->Succeeded()) {
        // A download the client gave up on at shutdown is no failure of the image.
        bool cancelled = !call->answer->ok() && call->answer->error().kind == ErrorKind::Cancelled;
        if (onError && !cancelled) onError();
        co_return;
    }

    // The download decodes its own image, off the main thread and outside the
    // one-decode-per-frame budget that cached images keep to.
    const std::string& body = call->answer->value().body;
    auto bytes = std::make_shared<Bytes>(body.begin(), body.end());
    auto job = PngDecodeJob::Start(*bytes);
    // A named wait: g++ 12 destroys a braced temporary in a co_await expression twice.
    engine::WaitUntil decoded{[job] { return job->IsDone(); }};
    co_await decoded;
    if (!job->Ok()) {
        if (onError) onError();
        co_return;
    }
    // Stored only after a successful decode, so undecodable bytes do not enter the cache. The key
    // is the caller's URL without the added "t=", so a download that bypassed the cache still
    // replaces the entry that later cached reads get.
    dataCache[url] = *bytes;
    NetTexture texture = PNGLoader::TextureFromImage(job->TakeImage());
    if (onGetTexture) onGetTexture(std::move(texture), *bytes);
}

// Leaves the random generator, the event listeners and a replaced HTTP client as they are. The
// generator runs on instead of starting over, so the next game id is a new draw.
void NetUtility::ResetForNewRun() {
    limiter = RequestRateLimiter();
    dataCache.clear();
    token.clear();
    id.clear();
    tsMod = 0;
    sTs = 0;
    validUntil = 0;
}

}  // namespace game
