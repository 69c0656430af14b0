// A game server of the fuzz targets' own: an SQLite store and an image folder in a
// fresh temporary directory (removed at exit), production settings but with the rate
// limits lifted, so every input reaches the parsing and routing rather than a 429.
// Built once per process; the targets only read it or add to it. Depends on the
// server module and the standard library.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "server/game_server.h"
#include "server/sqlite/sqlite_storage.h"

namespace fuzz {

class ServerFixture {
public:
    static ServerFixture& Get() {
        static ServerFixture fixture;
        return fixture;
    }

    server::Storage& Storage() { return *storage; }
    server::GameServer& App() { return *app; }
    const std::string& Dir() const { return dir; }

    ~ServerFixture() {
        app.reset();
        storage.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

private:
    ServerFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "overpaint-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        storage = server::MakeSqliteStorage(dir + "/overpaint.db", server::UserIdKey::Random());
        server::ServerConfig config;
        server::RateLimit unlimited{1e9, 1e9};
        config.perToken = config.perAddress = config.positionsPerAddress = config.tokensPerAddress = unlimited;
        app = std::make_unique<server::GameServer>(*storage, dir, config, [] { return int64_t{1767225600000}; });
    }

    std::string dir;
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::GameServer> app;
};

}  // namespace fuzz
