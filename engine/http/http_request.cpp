// The parts of the HTTP client that do not depend on the transport: building requests,
// reading responses, and the answer-only and blocking forms on top of Submit() and
// Pump(). The transports (http_client.cpp over libcurl, the browser's fetch in
// engine/platform/web) hold the rest. Depends on the log and the result type only.
#include <algorithm>
#include <cctype>

#include "engine/http/http_client.h"

namespace engine {
namespace {

// Builders fill in a request, accessors translate a finished response, and the sending forms are
// layered: SendBlocking() calls Send(), which wraps the caller's callback and calls Submit().
// Callbacks run later, while Pump() is being called, so both waiting loops must keep pumping to
// make progress. SendBlocking() also relies on Send() staying silent about a cancelled request,
// because its callback writes to local variables.
std::string ToLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::PostForm(std::string url, std::string formBody) {
    return PostRaw(std::move(url), std::move(formBody), "application/x-www-form-urlencoded");
}

// The other two Post builders end here, so the method, body and content type are set together in
// one place.
HttpRequest HttpRequest::PostRaw(std::string url, std::string body, std::string contentType) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.body = std::move(body);
    request.contentType = std::move(contentType);
    return request;
}

HttpRequest HttpRequest::PostJson(std::string url, std::string json) {
    return PostRaw(std::move(url), std::move(json), "application/json");
}

std::string HttpResponse::Header(std::string_view name) const {
    // Just the requested name is lowered; stored names must already be lower case. "Content-Type"
    // therefore finds "content-type", and an empty result can mean either a missing header or an
    // empty one.
    std::string lower = ToLower(name);
    for (const auto& [key, value] : headers) {
        if (key == lower) return value;
    }
    return {};
}

Status HttpResponse::ToStatus() const {
    switch (result) {
        case HttpResult::Success: return {};
        case HttpResult::ProtocolError: return Error::Make(ErrorKind::Refused, error, static_cast<int>(status));
        case HttpResult::DataProcessingError: return Error::Make(ErrorKind::Failed, error, static_cast<int>(status));
        // Leaves the switch for the shared return below, which carries no status code because no
        // answer arrived.
        case HttpResult::ConnectionError: break;
    }
    return Error::Make(ErrorKind::Unreachable, error);
}

HttpClient& HttpClient::Main() {
    static HttpClient client;
    return client;
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback onDone) {
    // An empty callback is passed on as null. Wrapped in the lambda below it would look callable,
    // and calling it would throw std::bad_function_call.
    if (!onDone) return Submit(std::move(request), nullptr);
    return Submit(std::move(request), [onDone = std::move(onDone)](Result<HttpResponse> answer) {
        if (answer.ok()) {
            onDone(answer.value());
            return;
        }
        const Error& error = answer.error();
        if (error.kind == ErrorKind::Cancelled) return;
        HttpResponse response;
        // Failed maps to DataProcessingError; the remaining kinds, such as Unreachable and
        // Invalid, become ConnectionError.
        response.result = error.kind == ErrorKind::Failed ? HttpResult::DataProcessingError : HttpResult::ConnectionError;
        response.status = error.status;
        response.error = error.message;
        onDone(response);
    });
}

HttpResponse HttpClient::SendBlocking(HttpRequest request, std::chrono::milliseconds limit) {
    bool finished = false;
    HttpResponse result;
    // The callback holds references to this function's locals, so the request must be finished or
    // cancelled before the function returns.
    HttpRequestId id = Send(std::move(request), [&](const HttpResponse& response) {
        result = response;
        finished = true;
    });
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!finished && std::chrono::steady_clock::now() < deadline) Pump(10);
    if (!finished) {
        // Cancel() completes the request at once and Send() drops that completion, so nothing
        // touches the locals afterwards and the result is filled in by hand.
        Cancel(id);
        result = HttpResponse{};
        result.result = HttpResult::ConnectionError;
        result.error = "timed out";
    }
    return result;
}

// Unlike SendBlocking(), reaching the limit cancels nothing: the requests stay pending and false
// is returned. Requests submitted by callbacks during the loop are waited for too.
bool HttpClient::PumpUntilIdle(std::chrono::milliseconds limit, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (PendingCount() > 0 && std::chrono::steady_clock::now() < deadline) Pump(waitMs);
    return PendingCount() == 0;
}

}  // namespace engine
