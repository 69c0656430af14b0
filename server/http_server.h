// The HTTP/1.1 transport: Boost.Beast on Asio, one io_context per worker thread,
// each with its own listening socket on the same port (SO_REUSEPORT), so the
// kernel spreads connections over the threads and no lock sits on the accept
// path. It only turns requests into ApiRequest, hands them to GameServer and
// writes the response; bodies over the upload cap get 413 without being read.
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
    // `threads` 0 means one per hardware thread. An empty sink logs nothing.
    HttpServer(GameServer& app, std::string host, uint16_t port, int threads, LogSink log = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving; throws std::runtime_error when the address cannot be used.
    void Start();
    // The bound port (useful after asking for port 0).
    uint16_t Port() const;
    void Stop();
    // Blocks until Stop is called from another thread or a signal handler.
    void Wait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace server
