// The engine's HTTP client: requests run on the libcurl multi interface and are driven by
// Pump(), which the frame loop calls once per frame (HttpSystem does it), so no frame ever
// waits on the network. Every request started with Submit() completes exactly once with a
// Result: the answer, or why none came (cancelled and shut-down requests included).
// Completions run on the thread that pumps (the main thread), never from inside Submit().
// Send() is the older, answer-only form on top of it. A blocking helper pumps until one
// request is done, for command-line tools. Depends on libcurl, the engine log and the
// result type only; knows nothing of the game or its server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/result.h"

namespace engine {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Extra request headers as (name, value); "Content-Type" normally comes from contentType.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;  // sent with a POST body when not empty
    std::string body;         // POST body bytes (binary safe)
    // Whole-request limit; zero means the client's default.
    std::chrono::milliseconds timeout{0};
    // Largest response body taken; zero means the client's default (maxResponseBytes).
    // Callers that know what they asked for (a small record, an image) set their own, so
    // a server that streams without end costs no more memory than that.
    size_t maxResponseBytes = 0;

    static HttpRequest Get(std::string url);
    // An application/x-www-form-urlencoded body, already encoded by the caller: the escaping
    // rules belong to the wire format the caller speaks, not to the transport.
    static HttpRequest PostForm(std::string url, std::string formBody);
    // Raw bytes as the body, declared with `contentType`.
    static HttpRequest PostRaw(std::string url, std::string body, std::string contentType);
    static HttpRequest PostJson(std::string url, std::string json);
};

// How a request ended, in the three kinds a caller must tell apart.
enum class HttpResult {
    Success,               // a status below 400 and the whole body arrived
    ConnectionError,       // no usable answer: refused, unreachable, timed out, TLS failure
    ProtocolError,         // the server answered with a status of 400 or more
    DataProcessingError,   // an answer arrived but its body could not be taken (too large)
};

struct HttpResponse {
    HttpResult result = HttpResult::ConnectionError;
    long status = 0;            // HTTP status code, 0 when no answer arrived
    std::string body;           // response body bytes (binary safe); also set for status errors
    std::string error;          // human-readable reason when result != Success
    // Response headers of the final answer, names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;

    bool Succeeded() const { return result == HttpResult::Success; }
    // The first header of that name (case-insensitive), or empty.
    std::string Header(std::string_view name) const;
    // The outcome as a Status: Refused with the status for an answer of 400 or more,
    // Unreachable without an answer, Failed for a body that could not be taken.
    Status ToStatus() const;
};

// How a submitted request ended. The value is the answer whatever its status (a status
// error is an answer: its body often says why, and callers decide what a refusal means;
// ToStatus() names it). The Error says why no answer came: Unreachable (no connection,
// timed out), Failed (the answer could not be taken: too large), Invalid (the request
// could not be sent as built: a malformed URL, a protocol other than http and https),
// Cancelled (Cancel(), CancelAll() or the client's end came first).
using HttpCompletion = std::function<void(Result<HttpResponse> answer)>;
using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = uint64_t;

class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // cancels every pending request (see CancelAll)
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client the game and its tools share.
    static HttpClient& Main();

    // Starts a request; `onDone` runs exactly once: from a later Pump() with the answer or
    // its failure, or from Cancel()/CancelAll() with Cancelled. Never blocks.
    HttpRequestId Submit(HttpRequest request, HttpCompletion onDone);
    // Submit() for callers that only take answers: `onDone` gets the answer, or a response
    // whose `result` and `error` tell the failure, and is never called for a cancelled
    // request.
    HttpRequestId Send(HttpRequest request, HttpCallback onDone);
    // Stops a pending request and completes it with Cancelled at once. Unknown ids (also
    // of requests already done) are ignored.
    void Cancel(HttpRequestId id);
    // Cancel() for every pending request, including those that could not start.
    void CancelAll();

    // Moves every transfer forward without waiting (`waitMs` = 0) or waits up to `waitMs`
    // for network activity first, then runs the callbacks of the requests that finished.
    // Returns how many callbacks ran. Call from one thread only.
    size_t Pump(int waitMs = 0);
    size_t PendingCount() const;

    // Pumps until the request is done or `limit` has passed (then it is cancelled and a
    // ConnectionError "timed out" is returned). For tools without a frame loop.
    HttpResponse SendBlocking(HttpRequest request, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Pumps until nothing is pending or `limit` has passed; true when everything finished.
    bool PumpUntilIdle(std::chrono::milliseconds limit, int waitMs = 10);

    // Defaults for requests that set no timeout of their own.
    std::chrono::milliseconds defaultTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(15)};
    // A response body larger than this ends the request with a DataProcessingError (Failed
    // for Submit) as soon as it is known: from its declared length before any byte of it
    // is read, or from the byte that passes the limit. Requests may set a lower one.
    size_t maxResponseBytes = 64u * 1024u * 1024u;
    std::string userAgent = "overpaint";

private:
    struct Transfer;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
