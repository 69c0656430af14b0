// The command line's engine: a headless frame loop with the HTTP client pumped in each
// frame, so the commands run the game's own network code (NetUtility, ArtNetworking,
// LoginManager) exactly as the game does, only without a window. Log lines go to standard
// error; errors are counted so a command can tell a failed request from a quiet success.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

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

    // Runs frames until `finished()` is true, or until nothing is left to wait for (no
    // request in flight, no routine running), or `limit` passed. True when finished.
    bool RunUntil(const std::function<bool()>& finished, std::chrono::seconds limit = std::chrono::seconds(120));

    // Errors logged since the session began.
    int ErrorsLogged() const;

private:
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace cli
