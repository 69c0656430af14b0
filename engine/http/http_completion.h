// How every transport of the HTTP client ends a request: the completion runs once, and an
// exception from it is logged and goes no further. Private to the http module and its
// platform transports. Depends on the log and the client's types.
#pragma once

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/http/http_client.h"

namespace engine {

// Runs a completion; an exception from it is logged and goes no further than here.
inline void Complete(HttpCompletion& onDone, Result<HttpResponse> answer) {
    if (!onDone) return;
    try {
        onDone(std::move(answer));
    } catch (const std::exception& e) {
        Log::Error(std::string("HttpClient: exception in a request callback: ") + e.what());
    } catch (...) {
        Log::Error("HttpClient: unknown exception in a request callback");
    }
}

inline Error CancelledError() { return Error::Make(ErrorKind::Cancelled, "cancelled"); }

}  // namespace engine
