// Frames at a relaxed pace: each one waits up to a few milliseconds on the network, so
// a command neither spins a core nor adds noticeable latency.
#include "apps/overpaint-cli/cli_session.h"

#include <atomic>
#include <iostream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/routine.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "game/net/art_networking.h"

namespace cli {
namespace {

constexpr int FRAME_WAIT_MS = 5;
std::atomic<int> errorCount{0};

const char* LevelName(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Info: return "info";
        case engine::LogLevel::Warning: return "warning";
        case engine::LogLevel::Error: return "error";
    }
    return "log";
}

}  // namespace

CliSession::CliSession() {
    engine::Log::SetSink([](const engine::LogEntry& entry) {
        if (entry.level == engine::LogLevel::Error) ++errorCount;
        std::cerr << "[" << LevelName(entry.level) << "] " << entry.message << "\n";
    });
    engine = std::make_unique<engine::Engine>();
    engine->AddSystem<engine::HttpSystem>(engine::HttpClient::Main(), FRAME_WAIT_MS);
}

CliSession::~CliSession() {
    engine.reset();
    engine::Log::SetSink({});
}

game::ArtNetworking& CliSession::Net() { return *game::ArtNetworking::Instance(); }

int CliSession::ErrorsLogged() const { return errorCount.load(); }

bool CliSession::RunUntil(const std::function<bool()>& finished, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int idleFrames = 0;
    while (!finished() && std::chrono::steady_clock::now() < deadline) {
        engine->RunFrame();
        bool idle = engine::HttpClient::Main().PendingCount() == 0 && engine::RoutineScheduler::RunningCount() == 0 &&
                    engine::MainThreadQueue::PendingCount() == 0;
        // A few quiet frames in a row: whatever was started has ended without an answer.
        idleFrames = idle ? idleFrames + 1 : 0;
        if (idleFrames >= 3) break;
    }
    return finished();
}

}  // namespace cli
