// The request routines. Each one waits for its HTTP answer by polling a small shared
// record once a frame; a guard in the routine's frame cancels the request when the
// routine ends first (its host was destroyed), so no callback ever outlives its routine.
#include "game/net/net_utility.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/http/http_client.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/png_loader.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"

namespace game {
namespace {

using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpResult;
using engine::Log;

struct HttpCall {
    engine::HttpClient* client = nullptr;
    engine::HttpRequestId requestId = 0;
    bool done = false;
    HttpResponse response;
};

// Releases the request when the routine ends, however it ends.
class HttpCallGuard {
public:
    explicit HttpCallGuard(std::shared_ptr<HttpCall> c) : call(std::move(c)) {}
    ~HttpCallGuard() {
        if (call && !call->done) call->client->Cancel(call->requestId);
    }
    HttpCallGuard(const HttpCallGuard&) = delete;
    HttpCallGuard& operator=(const HttpCallGuard&) = delete;

private:
    std::shared_ptr<HttpCall> call;
};

std::shared_ptr<HttpCall> StartCall(HttpRequest request) {
    auto call = std::make_shared<HttpCall>();
    call->client = &NetUtility::Http();
    std::weak_ptr<HttpCall> weak = call;
    call->requestId = call->client->Send(std::move(request), [weak](const HttpResponse& response) {
        if (auto c = weak.lock()) {
            c->response = response;
            c->done = true;
        }
    });
    return call;
}

engine::WaitUntil Finished(const std::shared_ptr<HttpCall>& call) {
    return engine::WaitUntil{[call] { return call->done; }};
}

engine::WaitUntil LimiterAllows() {
    return engine::WaitUntil{[] { return NetUtility::limiter.CanMakeRequest(); }};
}

std::string TokenUrlSegment() { return "token?id=" + protocol::EscapeQueryComponent(NetUtility::GameId()); }

// Applies a token reply's fields; nothing when fewer than token, tsMod and validUntil read.
bool ApplyTokenReply(const std::string& body) {
    protocol::DecodedTokenReply decoded = protocol::DecodeTokenReply(body);
    if (decoded.fields < 3) return false;
    NetUtility::token = decoded.reply.token;
    NetUtility::tsMod = decoded.reply.tsMod;
    NetUtility::validUntil = decoded.reply.validUntil;
    if (decoded.fields >= 4 && decoded.reply.sTs) NetUtility::sTs = *decoded.reply.sTs;
    return true;
}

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
int64_t NetUtility::validUntil = 0;
std::mt19937 NetUtility::rnd{std::random_device{}()};
std::function<void()> NetUtility::onUploadStarted;
std::function<void()> NetUtility::onUploadComplete;

engine::HttpClient& NetUtility::Http() { return httpOverride ? *httpOverride : engine::HttpClient::Main(); }

void NetUtility::SetHttpClient(engine::HttpClient* client) { httpOverride = client; }

int64_t NetUtility::NowMilliseconds() {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<int64_t>(seconds.count()) * 1000;
}

bool NetUtility::TokenIsValid() { return NowMilliseconds() < validUntil - 2000; }

const std::string& NetUtility::GameId() {
    if (id.empty()) id = protocol::MakeGameId(rnd, NetSettings::tokenSettings);
    return id;
}

std::string NetUtility::GetTokenParam() {
    std::string tokenString = protocol::BuildTokenString(GameId(), token, tsMod + sTs, NetSettings::tokenSettings);
    return "?token=" + protocol::EscapeQueryComponent(tokenString);
}

std::string NetUtility::GetUserIdParam() {
    auto userId = LoginManager::CurrentID();
    if (!userId) return {};
    return "&userId=" + protocol::EscapeQueryComponent(*userId);
}

engine::Routine NetUtility::ResetToken() {
    co_await LimiterAllows();
    limiter.RequestMade();

    std::string segment = TokenUrlSegment();
    auto call = StartCall(HttpRequest::Get(NetSettings::apiBaseUrl + segment));
    HttpCallGuard guard(call);
    co_await Finished(call);

    const HttpResponse& r = call->response;
    if (r.result == HttpResult::Success) {
        if (!ApplyTokenReply(r.body)) Log::Error(segment + ": Error: malformed token reply");
    } else if (r.result == HttpResult::ProtocolError) {
        Log::Error(segment + ": HTTP Error: " + r.error);
    } else {
        Log::Error(segment + ": Error: " + r.error);
    }
}

engine::Routine NetUtility::Get(std::string uri, TextCallback onComplete, ErrorCallback onError, bool autoRetry) {
    if (!TokenIsValid()) co_await ResetToken();
    co_await LimiterAllows();
    limiter.RequestMade();

    auto call = StartCall(HttpRequest::Get(NetSettings::apiBaseUrl + uri + GetParams()));
    HttpCallGuard guard(call);
    co_await Finished(call);

    const HttpResponse& r = call->response;
    if (r.result == HttpResult::Success) {
        if (onComplete) onComplete(r.body);
        co_return;
    }
    Log::Error(ForLog(uri) + ": HTTP Error: " + r.error);
    validUntil = -1;
    if (autoRetry) {
        co_await Get(std::move(uri), std::move(onComplete), std::move(onError), false);
    } else if (onError) {
        onError();
    }
}

engine::Routine NetUtility::Post(std::string uri, FormFields bodyParams, ResultCallback onComplete, bool autoRetry) {
    if (!TokenIsValid()) co_await ResetToken();
    co_await LimiterAllows();
    limiter.RequestMade();

    auto call =
        StartCall(HttpRequest::PostForm(NetSettings::apiBaseUrl + uri + GetParams(), protocol::EncodeForm(bodyParams)));
    HttpCallGuard guard(call);
    co_await Finished(call);

    const HttpResponse& r = call->response;
    if (r.result == HttpResult::Success) {
        if (onComplete) onComplete(true, r.body);
        co_return;
    }
    if (r.result == HttpResult::ProtocolError && r.status == 400) {
        // A refusal of the request itself (bad credentials, name taken): the caller shows
        // the body; the token is fine and trying again would change nothing.
        Log::Error(ForLog(uri) + ": HTTP Error: " + r.error);
        if (onComplete) onComplete(false, r.body);
        co_return;
    }
    Log::Error(ForLog(uri) + (r.result == HttpResult::ProtocolError ? ": HTTP Error: " : ": Error: ") + r.error);
    validUntil = -1;
    if (autoRetry) co_await Post(std::move(uri), std::move(bodyParams), std::move(onComplete), false);
}

engine::Routine NetUtility::PostJson(std::string uri, std::string json, ResultCallback onComplete, bool autoRetry) {
    auto call = StartCall(HttpRequest::PostJson(NetSettings::apiBaseUrl + uri, json));
    HttpCallGuard guard(call);
    co_await Finished(call);

    const HttpResponse& r = call->response;
    if (r.result == HttpResult::Success) {
        if (onComplete) onComplete(true, r.body);
        co_return;
    }
    bool statusError = r.result == HttpResult::ProtocolError;
    Log::Error(ForLog(uri) + (statusError ? ": HTTP Error: " : ": Error: ") + r.error);
    if (statusError && r.status == 400) {
        if (onComplete) onComplete(false, r.body);
        co_return;
    }
    if (autoRetry) co_await PostJson(std::move(uri), std::move(json), std::move(onComplete), false);
}

engine::Routine NetUtility::PostPNGData(std::string uri, Bytes pngData, TextCallback onComplete, bool autoRetry) {
    if (onUploadStarted) onUploadStarted();
    if (!TokenIsValid()) co_await ResetToken();
    co_await LimiterAllows();
    limiter.RequestMade();

    std::string body(pngData.begin(), pngData.end());
    auto call = StartCall(HttpRequest::PostRaw(NetSettings::apiBaseUrl + uri + GetParams(), std::move(body),
                                               "application/x-www-form-urlencoded"));
    HttpCallGuard guard(call);
    co_await Finished(call);

    const HttpResponse& r = call->response;
    if (r.result == HttpResult::Success) {
        if (onUploadComplete) onUploadComplete();
        if (onComplete) onComplete(r.body);
        co_return;
    }
    Log::Error(ForLog(uri) + (r.result == HttpResult::ProtocolError ? ": HTTP Error: " : ": Error: ") + r.error);
    validUntil = -1;
    if (autoRetry) co_await PostPNGData(std::move(uri), std::move(pngData), std::move(onComplete), false);
}

std::string NetUtility::GetTextureURL(std::string_view url, bool useCache) {
    if (useCache) return std::string(url);
    // Ticks: 100 ns units since 0001-01-01 UTC.
    constexpr int64_t TICKS_AT_UNIX_EPOCH = 621355968000000000LL;
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    int64_t ticks = TICKS_AT_UNIX_EPOCH + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    std::string out(url);
    out += out.find('?') != std::string::npos ? "&" : "?";
    out += "t=" + std::to_string(ticks);
    return out;
}

engine::Routine NetUtility::GetTexture(std::string url, TextureCallback onGetTexture, ErrorCallback onError,
                                       bool useCache) {
    if (useCache) {
        if (auto it = dataCache.find(url); it != dataCache.end()) {
            PNGLoader::GetTextureFromBytes(it->second, std::move(onGetTexture));
            co_return;
        }
    }
    auto call = StartCall(HttpRequest::Get(GetTextureURL(url, useCache)));
    HttpCallGuard guard(call);
    co_await Finished(call);
    if (!call->response.Succeeded()) {
        if (onError) onError();
        co_return;
    }

    // The download decodes its own image, off the main thread and outside the
    // one-decode-per-frame budget that cached images keep to.
    auto bytes = std::make_shared<Bytes>(call->response.body.begin(), call->response.body.end());
    auto job = PngDecodeJob::Start(*bytes);
    // A named wait: g++ 12 destroys a braced temporary in a co_await expression twice.
    engine::WaitUntil decoded{[job] { return job->IsDone(); }};
    co_await decoded;
    if (!job->Ok()) {
        if (onError) onError();
        co_return;
    }
    dataCache[url] = *bytes;
    NetTexture texture = PNGLoader::TextureFromImage(job->TakeImage());
    if (onGetTexture) onGetTexture(std::move(texture), *bytes);
}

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
