// A decoded HTTP request and the response to it, as handlers see them: no
// sockets, so every handler runs in a test without a network.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct ApiRequest {
    std::string method;         // "GET", "POST", ...
    std::string path;           // raw path, still percent-escaped, without the query
    std::string query;          // raw query string without "?"
    std::string body;
    std::string contentType;
    std::string remoteAddress;  // the client's IP address (behind a trusted proxy, the one it names)
    std::string ifNoneMatch = {};  // the If-None-Match header, for content-addressed images
    std::string acceptEncoding = {};  // the Accept-Encoding header, for the served web build
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string logNote;  // extra text for the log line; never a secret

    static ApiResponse Text(int status, std::string body);
    static ApiResponse Json(std::string body);
};

// Where the response to a request answered later goes; called once, on
// whatever thread finishes the request.
using ReplySink = std::function<void(ApiResponse)>;
// Runs work on a thread that may wait (a round trip to shared state), not on
// the thread that calls it.
using Resume = std::function<void(std::function<void()>)>;

// Splits "target" (path and query) into `path` and `query`.
void SplitTarget(const std::string& target, std::string& path, std::string& query);

}  // namespace server
