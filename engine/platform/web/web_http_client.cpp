// HttpClient's transport in the browser: the page's fetch through emscripten_fetch. The
// browser runs transfers on its own and calls back between frames; finished transfers wait
// in a list until the next Pump(), so completions run in the frame's input stage exactly
// as over libcurl, and never from Submit(). Same-origin requests carry the page's own
// cookies; the browser follows redirects and decompresses on its own. A body over the
// size limit ends the transfer as soon as its progress shows it (or its declared length
// does). Depends on emscripten's fetch, the log and the client's types.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "engine/http/http_client.h"
#include "engine/http/http_completion.h"

namespace engine {

namespace {

// Carries each request from Submit() to its completion. Submit() builds a Transfer that owns
// everything the browser reads, starts the fetch and files it in a map by id, or queues an error
// if it could not start. The static callbacks only set flags on the Transfer, reached through the
// fetch's userData. Pump() turns flagged transfers into responses or errors, closes them, and runs
// completions last. Cancel() and CancelAll() close fetches early and complete with a cancelled
// error. Whoever closes a fetch clears its userData first, so a late callback finds no Transfer.
std::string ToLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The result is a view into the caller's text and lives no longer than it. The casts matter
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool IsWebUrl(std::string_view url) {
    std::string lower = ToLower(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || (!url.empty() && url[0] == '/');
}

}  // namespace

struct HttpClient::Transfer {
    HttpRequestId id = 0;
    // Kept for the whole transfer, because the fetch is given a pointer into its body rather than
    // a copy.
    HttpRequest request;
    HttpCompletion onDone;
    size_t maxBytes = 0;
    emscripten_fetch_t* fetch = nullptr;
    // The header strings fetch reads while it starts ("name", "value", ..., null).
    std::vector<std::string> headerText;
    std::vector<const char*> headerPointers;
    bool finished = false;
    bool tooLarge = false;

    static Transfer* Of(emscripten_fetch_t* fetch) { return static_cast<Transfer*>(fetch->userData); }
    static void OnFinished(emscripten_fetch_t* fetch) {
        if (Transfer* t = Of(fetch)) t->finished = true;
    }
    static void OnProgress(emscripten_fetch_t* fetch) {
        Transfer* t = Of(fetch);
        if (!t || t->finished) return;
        // totalBytes is 0 when no length was declared, so the larger of declared and received
        // counts. With a limit of 1000, a declared 5000 trips at the first progress event, while
        // an undeclared body trips once 1001 bytes have arrived.
        const uint64_t known = std::max<uint64_t>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
        if (known > t->maxBytes) {
            t->tooLarge = true;
            t->finished = true;
        }
    }
};

struct HttpClient::Impl {
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    // Requests with no fetch behind them, held with their error until Pump() or CancelAll()
    // delivers it.
    std::vector<std::pair<HttpCompletion, Error>> failedToStart;
    HttpRequestId nextId = 1;
};

namespace {

std::vector<std::pair<std::string, std::string>> ResponseHeaders(emscripten_fetch_t* fetch) {
    std::vector<std::pair<std::string, std::string>> headers;
    size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return headers;
    // One byte more for the terminating null. It stays in the text as a final line without a
    // colon, which the loop drops.
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = Trim(std::string_view(text).substr(start, end - start));
        // Splits at the first colon only, so a value such as a URL keeps its own. "Content-Type:
        // text/html\r" becomes "content-type" and "text/html", and a line with an empty name is
        // skipped.
        if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0)
            headers.emplace_back(ToLower(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
        start = end + 1;
    }
    return headers;
}

}  // namespace

HttpClient::HttpClient() : impl(std::make_unique<Impl>()) {}

// A completion run by CancelAll() may submit again, so this repeats until nothing is pending.
HttpClient::~HttpClient() {
    while (PendingCount() > 0) CancelAll();
}

HttpRequestId HttpClient::Submit(HttpRequest request, HttpCompletion onDone) {
    HttpRequestId id = impl->nextId++;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    t->onDone = std::move(onDone);
    // A request's own limit wins; 0 falls back to the client's.
    t->maxBytes = t->request.maxResponseBytes > 0 ? t->request.maxResponseBytes : maxResponseBytes;
    const HttpRequest& req = t->request;
    // Only web protocols: a URL from a reply never reaches blob:, data: or others.
    if (!IsWebUrl(req.url)) {
        impl->failedToStart.emplace_back(std::move(t->onDone), Error::Make(ErrorKind::Invalid, "not an http or https URL: " + req.url));
        return id;
    }

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, req.method == HttpMethod::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    auto timeout = req.timeout.count() > 0 ? req.timeout : defaultTimeout;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
    attr.onsuccess = Transfer::OnFinished;
    attr.onerror = Transfer::OnFinished;
    attr.onprogress = Transfer::OnProgress;
    // The Transfer sits on the heap, so this pointer stays good when the unique_ptr moves into the
    // map.
    attr.userData = t.get();
    for (const auto& [name, value] : req.headers) {
        t->headerText.push_back(name);
        t->headerText.push_back(value);
    }
    if (req.method == HttpMethod::Post) {
        if (!req.contentType.empty()) {
            t->headerText.push_back("Content-Type");
            t->headerText.push_back(req.contentType);
        }
        attr.requestData = req.body.data();
        attr.requestDataSize = req.body.size();
    }
    // Pointers are taken only after the last push_back: a growing vector moves its strings, which
    // would leave earlier c_str() results dangling.
    for (const std::string& s : t->headerText) t->headerPointers.push_back(s.c_str());
    t->headerPointers.push_back(nullptr);
    attr.requestHeaders = t->headerPointers.data();
    t->fetch = emscripten_fetch(&attr, req.url.c_str());
    if (!t->fetch) {
        impl->failedToStart.emplace_back(std::move(t->onDone), Error::Make(ErrorKind::Unreachable, "could not start the request"));
        return id;
    }
    impl->transfers.emplace(id, std::move(t));
    return id;
}

void HttpClient::Cancel(HttpRequestId id) {
    auto it = impl->transfers.find(id);
    if (it == impl->transfers.end()) return;
    // Taken out of the map before its completion runs, so a completion that calls back into the
    // client finds this id already gone.
    std::unique_ptr<Transfer> t = std::move(it->second);
    impl->transfers.erase(it);
    t->fetch->userData = nullptr;
    emscripten_fetch_close(t->fetch);
    Complete(t->onDone, CancelledError());
}

void HttpClient::CancelAll() {
    // Both lists are emptied into locals first, so a completion that submits or cancels changes
    // the fresh members and not the containers being walked. Every fetch is closed before the
    // first completion runs.
    auto transfers = std::move(impl->transfers);
    auto failed = std::move(impl->failedToStart);
    impl->transfers.clear();
    impl->failedToStart.clear();
    for (auto& [id, t] : transfers) {
        t->fetch->userData = nullptr;
        emscripten_fetch_close(t->fetch);
    }
    for (auto& [id, t] : transfers) Complete(t->onDone, CancelledError());
    for (auto& [onDone, error] : failed) Complete(onDone, CancelledError());
}

size_t HttpClient::PendingCount() const { return impl->transfers.size() + impl->failedToStart.size(); }

// `waitMs` cannot be honoured: the page must return to the browser for fetches to move.
size_t HttpClient::Pump(int) {
    // Answers are gathered here and run after the walk, since a completion may submit or cancel
    // and so change the map under the iterator. Failed starts come first, then transfers in id
    // order.
    std::vector<std::pair<HttpCompletion, Result<HttpResponse>>> done;
    for (auto& [onDone, error] : impl->failedToStart) done.emplace_back(std::move(onDone), std::move(error));
    impl->failedToStart.clear();
    for (auto it = impl->transfers.begin(); it != impl->transfers.end();) {
        if (!it->second->finished) {
            ++it;
            continue;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        it = impl->transfers.erase(it);
        emscripten_fetch_t* fetch = t->fetch;
        const long status = fetch->status;
        // The second test catches a body that finished without a progress event showing its full
        // size.
        if (t->tooLarge || fetch->numBytes > t->maxBytes) {
            done.emplace_back(std::move(t->onDone),
                              Error::Make(ErrorKind::Failed, "response larger than " + std::to_string(t->maxBytes) + " bytes",
                                          static_cast<int>(status)));
        } else if (status == 0) {
            done.emplace_back(std::move(t->onDone), Error::Make(ErrorKind::Unreachable, "no answer from " + t->request.url));
        } else {
            HttpResponse response;
            response.status = status;
            // Body and headers are copied now, because closing the fetch below frees its memory.
            response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            response.headers = ResponseHeaders(fetch);
            // An error status is still an answer: body and headers are delivered with it. A 404
            // reads "HTTP 404 Not Found", or just "HTTP 404" when the server sent no status text.
            if (status >= 400) {
                response.result = HttpResult::ProtocolError;
                response.error = "HTTP " + std::to_string(status) + (fetch->statusText[0] ? std::string(" ") + fetch->statusText : "");
            } else {
                response.result = HttpResult::Success;
            }
            done.emplace_back(std::move(t->onDone), std::move(response));
        }
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }
    size_t ran = 0;
    for (auto& [onDone, answer] : done) {
        // A request submitted without a completion is dropped here and not counted in the result.
        if (!onDone) continue;
        ++ran;
        Complete(onDone, std::move(answer));
    }
    return ran;
}

}  // namespace engine
