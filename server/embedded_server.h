// The server run inside another program (the game without --server, the CLI
// with --embedded): SQLite in the given data directory, listening on a free
// loopback port, seeded the first time it starts with sample paintings by sample
// painters, this week's sample theme and three past ones with their paintings. The key
// that user ids are hashed with lives beside the data directory (in the game's
// preferences folder), made on the first start: the same on every start and every
// port, so a login made here keeps working.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/server_config.h"

namespace server {

class EmbeddedServer {
public:
    // `samples` paintings (and the sample themes) are seeded when the store holds no
    // painting yet; 0 seeds nothing.
    explicit EmbeddedServer(std::string dataDir, int samples = 24, int threads = 2);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // The settings the server starts with; change them before Start (tests shorten the
    // feed's snapshot this way, so new work is dealt at once).
    ServerConfig& Config();

    // False (and `error`) when the store cannot be opened or no port can be bound.
    bool Start(std::string* error = nullptr);
    void Stop();
    bool Running() const;

    uint16_t Port() const;
    std::string BaseUrl() const;     // "http://127.0.0.1:<port>/", also the web site and image host
    std::string ApiBaseUrl() const;  // BaseUrl() + "api/"

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace server
