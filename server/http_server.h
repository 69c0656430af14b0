// The HTTP/1.1 transport: Boost.Beast on Asio, one io_context per connection
// thread, each with its own listening socket on the same port (SO_REUSEPORT), so
// the kernel spreads connections over the threads and no lock sits on the accept
// path. It only turns requests into ApiRequest, hands them to GameServer and
// writes the response; bodies over the upload cap get 413 without being read.
//
// A request's address is its peer's, or behind a trusted proxy
// (ServerConfig::trustedProxies) the client's that the proxy names in
// X-Forwarded-For.
//
// What a connection may hold is bounded: each address but a trusted proxy's may
// keep ServerConfig::maxConnectionsPerAddress open, a begun request must finish its
// header within headerTimeoutMs, and a connection waiting for a request holds a
// few hundred bytes of buffer. When accepting fails (no file descriptors left)
// a connection thread waits a moment before trying again instead of spinning.
//
// A connection thread answers only what GameServer::AnswerAtOnce makes from
// memory; every other request runs on the handler pool (ServerConfig::
// handlerThreads) and its reply is written back on the connection's own thread.
// A request that would wait for the store's commit (a new like) gives its
// handler thread back meanwhile: the connection is parked until the commit is
// done and then answered, so a crowd of likes needs no thread each.
// A connection reads its next request only after the reply to the last one is
// written, so pipelined requests are answered in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/game_server.h"

namespace server {

class HttpServer {
public:
    using LogSink = std::function<void(const std::string&)>;
    // `threads` (connection threads) 0 means one per hardware thread. An empty sink logs nothing.
    HttpServer(GameServer& app, std::string host, uint16_t port, int threads, LogSink log = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving; throws std::runtime_error when the address cannot be used.
    void Start();
    // The bound port (useful after asking for port 0).
    uint16_t Port() const;
    // Stops accepting and serving; returns once the handlers at work have finished.
    void Stop();
    // Blocks until Stop is called from another thread or a signal handler.
    void Wait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace server
