// Frames at a relaxed pace: each one waits up to a few milliseconds on the network, so
// a command neither spins a core nor adds noticeable latency.
#include "apps/overpaint-cli/cli_session.h"

#include <iostream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "engine/render/render_system.h"
#include "game/frame/game_shaders.h"
#include "game/net/art_networking.h"

namespace cli {
namespace {

constexpr int FRAME_WAIT_MS = 5;

// The switch has no default, so a compiler can warn when a level is added; a value outside the
// enum falls through to "log".
const char* LevelName(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Info: return "info";
        case engine::LogLevel::Warning: return "warning";
        case engine::LogLevel::Error: return "error";
    }
    return "log";
}

}  // namespace

// The sink is set before the engine exists, so messages from its construction already go to
// standard error and standard output stays pure JSON.
CliSession::CliSession() {
    engine::Log::SetSink([](const engine::LogEntry& entry) {
        std::cerr << "[" << LevelName(entry.level) << "] " << entry.message << "\n";
    });
    engine = std::make_unique<engine::Engine>();
    engine->AddSystem<engine::HttpSystem>(engine::HttpClient::Main(), FRAME_WAIT_MS);
}

// The reverse order of the constructor: the engine goes first, while its last messages still have
// a sink.
CliSession::~CliSession() {
    engine.reset();
    engine::Log::SetSink({});
}

game::ArtNetworking& CliSession::Net() { return *game::ArtNetworking::Instance(); }

// Shaders are registered once the render system is part of the engine. On failure nothing was
// added. Call it once per session, as each call adds another render system.
bool CliSession::EnableGraphics(std::string* error) {
    auto graphics = engine::RenderSystem::CreateSurfaceless(512, 512, error);
    if (!graphics) return false;
    engine->AddSystem(std::move(graphics));
    game::RegisterGameShaders();
    return true;
}

void CliSession::RunFrame() { engine->RunFrame(); }

bool CliSession::RunUntil(const std::function<bool()>& finished, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!finished() && std::chrono::steady_clock::now() < deadline) engine->RunFrame();
    // Asked again after the loop, so a call that finished in the last frame before the deadline
    // still counts.
    return finished();
}

}  // namespace cli
