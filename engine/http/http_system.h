// Plugs the HTTP client into the frame: at stage 1 of every frame the client's transfers
// move forward and the callbacks of finished requests run, so routines waiting on a reply
// resume in stage 4 of the same frame. `waitMs` lets a frame loop with nothing else to do
// (a command-line tool) sleep on the network instead of spinning. Depends on the engine's
// frame loop and the HTTP client.
#pragma once

#include "engine/core/engine.h"
#include "engine/http/http_client.h"

namespace engine {

class HttpSystem final : public EngineSystem {
public:
    explicit HttpSystem(HttpClient& client = HttpClient::Main(), int waitMs = 0) : client(client), waitMs(waitMs) {}
    void PollEvents() override { client.Pump(waitMs); }
    void Shutdown() override { client.CancelAll(); }

    HttpClient& client;
    int waitMs;
};

}  // namespace engine
