// The command line's engine: a headless frame loop with the HTTP client pumped in each
// frame, so the commands run the game's own network code (NetUtility, ArtNetworking,
// LoginManager) exactly as the game does, only without a window. Log lines go to standard
// error. Every call a command makes completes with a Result, so a command waits for that
// and never has to guess an outcome from the log.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace game {
class ArtNetworking;
}

namespace cli {

class CliSession {
public:
    CliSession();
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    game::ArtNetworking& Net();
    // Adds an off-screen GL context, for commands that paint (timelapse export). False
    // with the reason in `error` when the machine offers none.
    bool EnableGraphics(std::string* error);
    void RunFrame();

    // Runs frames until `finished()` is true or `limit` passed. True when finished.
    bool RunUntil(const std::function<bool()>& finished, std::chrono::seconds limit = std::chrono::seconds(120));

private:
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace cli
