// libcurl multi behind HttpClient (the transport; http_request.cpp has the parts every
// transport shares). Each request is one easy handle owned by a Transfer;
// Pump() advances them all and collects the finished ones before running any completion,
// so a completion may freely start or cancel other requests. A Transfer's completion is
// moved out before it runs, which is what makes every request complete once only.
#include "engine/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/http/http_completion.h"

namespace engine {
namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Failures of the URL itself, which no retry can mend.
bool IsInvalidRequest(CURLcode code) {
    return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL;
}

}  // namespace

struct HttpClient::Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    HttpCompletion onDone;
    std::string body;
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> headers;
    size_t maxBytes = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (self->body.size() + bytes > self->maxBytes) {
            self->tooLarge = true;
            return 0;  // makes curl stop with CURLE_WRITE_ERROR
        }
        self->body.append(data, bytes);
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        std::string_view line = Trim(std::string_view(data, bytes));
        if (line.substr(0, 5) == "HTTP/") {
            // A new answer begins (after a redirect or a 100 Continue): forget the last one.
            self->statusLine = std::string(line);
            self->headers.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            self->headers.emplace_back(ToLower(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
        }
        return bytes;
    }
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    // Requests that could not even start; reported by the next Pump(), never from Submit().
    std::vector<std::pair<HttpCompletion, Error>> failedToStart;
    HttpRequestId nextId = 1;
};

HttpClient::HttpClient() : impl(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl->multi = curl_multi_init();
    if (!impl->multi) Log::Error("HttpClient: curl_multi_init failed");
}

HttpClient::~HttpClient() {
    // A completion may start another request; that one is cancelled too.
    while (PendingCount() > 0) CancelAll();
    if (impl->multi) curl_multi_cleanup(impl->multi);
}

HttpRequestId HttpClient::Submit(HttpRequest request, HttpCompletion onDone) {
    HttpRequestId id = impl->nextId++;
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->onDone = std::move(onDone);
    transfer->maxBytes = transfer->request.maxResponseBytes > 0 ? transfer->request.maxResponseBytes : maxResponseBytes;
    transfer->easy = curl_easy_init();

    auto failNow = [&](const std::string& reason) {
        impl->failedToStart.emplace_back(std::move(transfer->onDone), Error::Make(ErrorKind::Unreachable, reason));
        return id;
    };
    if (!impl->multi || !transfer->easy) return failNow("could not create a request");

    CURL* easy = transfer->easy;
    const HttpRequest& req = transfer->request;
    auto timeout = req.timeout.count() > 0 ? req.timeout : defaultTimeout;
    curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // Only web protocols, also after a redirect: a URL from a reply never reaches file:// or others.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    // A declared length over the limit ends the request before its body is read; a body
    // without one (or compressed) is still held to it by OnBody.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxBytes));

    for (const auto& [name, value] : req.headers) {
        transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
    }
    if (req.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        if (!req.contentType.empty()) {
            transfer->headerList = curl_slist_append(transfer->headerList, ("Content-Type: " + req.contentType).c_str());
        }
        // Large bodies would otherwise wait for a "100 Continue" that some servers never send.
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (transfer->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    if (curl_multi_add_handle(impl->multi, easy) != CURLM_OK) return failNow("could not start the request");
    impl->transfers.emplace(id, std::move(transfer));
    return id;
}

void HttpClient::Cancel(HttpRequestId id) {
    auto it = impl->transfers.find(id);
    if (it == impl->transfers.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    impl->transfers.erase(it);
    curl_multi_remove_handle(impl->multi, transfer->easy);
    Complete(transfer->onDone, CancelledError());
}

void HttpClient::CancelAll() {
    // Taken out first: a completion may start or cancel requests while these are told.
    auto transfers = std::move(impl->transfers);
    auto failed = std::move(impl->failedToStart);
    impl->transfers.clear();
    impl->failedToStart.clear();
    for (auto& [id, transfer] : transfers) curl_multi_remove_handle(impl->multi, transfer->easy);
    for (auto& [id, transfer] : transfers) Complete(transfer->onDone, CancelledError());
    for (auto& [onDone, error] : failed) Complete(onDone, CancelledError());
}

size_t HttpClient::PendingCount() const { return impl->transfers.size() + impl->failedToStart.size(); }

size_t HttpClient::Pump(int waitMs) {
    std::vector<std::pair<HttpCompletion, Result<HttpResponse>>> done;
    for (auto& [onDone, error] : impl->failedToStart) done.emplace_back(std::move(onDone), std::move(error));
    impl->failedToStart.clear();

    if (impl->multi && impl->transfers.empty() && done.empty() && waitMs > 0) {
        // Nothing to move: a caller that asked to wait still gets its pause (no busy loop).
        curl_multi_poll(impl->multi, nullptr, 0, waitMs, nullptr);
    } else if (impl->multi && !impl->transfers.empty()) {
        int running = 0;
        curl_multi_perform(impl->multi, &running);
        curl_multi_poll(impl->multi, nullptr, 0, std::max(waitMs, 0), nullptr);
        if (waitMs > 0) curl_multi_perform(impl->multi, &running);

        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl->multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode code = message->data.result;
            auto it = impl->transfers.find(raw ? raw->id : 0);
            if (it == impl->transfers.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            impl->transfers.erase(it);
            curl_multi_remove_handle(impl->multi, transfer->easy);

            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            if (code == CURLE_OK) {
                HttpResponse response;
                response.status = status;
                response.body = std::move(transfer->body);
                response.headers = std::move(transfer->headers);
                if (response.status >= 400) {
                    response.result = HttpResult::ProtocolError;
                    response.error = !transfer->statusLine.empty() ? transfer->statusLine
                                                                    : "HTTP " + std::to_string(response.status);
                } else {
                    response.result = HttpResult::Success;
                }
                done.emplace_back(std::move(transfer->onDone), std::move(response));
            } else if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                done.emplace_back(std::move(transfer->onDone),
                                  Error::Make(ErrorKind::Failed,
                                              "response larger than " + std::to_string(transfer->maxBytes) + " bytes",
                                              static_cast<int>(status)));
            } else {
                std::string reason = transfer->errorBuffer[0] ? std::string(transfer->errorBuffer) : curl_easy_strerror(code);
                ErrorKind kind = IsInvalidRequest(code) ? ErrorKind::Invalid : ErrorKind::Unreachable;
                done.emplace_back(std::move(transfer->onDone), Error::Make(kind, std::move(reason)));
            }
        }
    }

    size_t ran = 0;
    for (auto& [onDone, answer] : done) {
        if (!onDone) continue;
        ++ran;
        Complete(onDone, std::move(answer));
    }
    return ran;
}

}  // namespace engine
