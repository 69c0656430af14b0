// Storage, request handling and transport wired together on loopback.
#include "server/embedded_server.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "engine/base/private_files.h"
#include "server/game_server.h"
#include "server/http_server.h"
#include "server/sample_paintings.h"
#include "server/sqlite/sqlite_storage.h"

namespace server {

namespace {
// Paintings seeded for each sample weekly theme on the first start.
constexpr int SAMPLES_PER_THEME = 3;
}  // namespace

// The last three members form a chain: `app` is built from `storage` and `http` from `app`. They
// must go in the reverse order, which their declaration order also ensures on destruction. A
// non-null `http` is what marks the server as running.
struct EmbeddedServer::Impl {
    std::string dataDir;
    int samples = 0;
    int threads = 2;
    ServerConfig config;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<GameServer> app;
    std::unique_ptr<HttpServer> http;
};

// Only stores the settings; no folder, database or port is touched until Start.
EmbeddedServer::EmbeddedServer(std::string dataDir, int samples, int threads) : impl(new Impl) {
    impl->dataDir = std::move(dataDir);
    impl->samples = samples;
    impl->threads = threads;
}

EmbeddedServer::~EmbeddedServer() { Stop(); }

ServerConfig& EmbeddedServer::Config() { return impl->config; }

bool EmbeddedServer::Start(std::string* error) {
    // A second Start while running succeeds and changes nothing.
    if (impl->http) return true;
    try {
        std::error_code ec;
        // The game's own folder of its local server: private even when it exists already.
        if (!engine::PreparePrivateDirectory(impl->dataDir, ec))
            throw std::filesystem::filesystem_error("cannot make the server's folder", impl->dataDir, ec);
        auto key = LoadOrCreateUserIdKey(DefaultUserIdKeyPath(impl->dataDir));
        // Thrown rather than returned, so that this failure takes the same cleanup path as the
        // others.
        if (!key) throw std::runtime_error(key.error().message);
        impl->storage = MakeSqliteStorage(impl->dataDir + "/overpaint.db", *key);
        impl->app = std::make_unique<GameServer>(*impl->storage, impl->dataDir, impl->config);
        impl->app->SweepLeftoverFiles();
        // Only a store without paintings is seeded, so a restart does not add a second set. Both
        // calls share one `now`, while `seed + 1` gives the themes a seed of their own.
        if (impl->samples > 0 && impl->storage->CountPaintings() == 0) {
            const int64_t now = GameServer::SystemNowMs();
            const uint32_t seed = std::random_device{}();
            SeedSamplePaintings(*impl->storage, impl->app->Images(), impl->samples, now, seed);
            SeedSampleThemes(*impl->storage, impl->app->Images(), SAMPLES_PER_THEME, now, seed + 1);
        }
        // The fixed canvases of the scenes show these; a museum with samples has them.
        if (impl->samples > 0) SeedFixedPaintings(*impl->storage, impl->app->Images());
        // Port 0 lets the system pick a free port.
        impl->http = std::make_unique<HttpServer>(*impl->app, "127.0.0.1", 0, impl->threads);
        impl->http->Start();
        // Has to follow the server's start, since the chosen port is not known before.
        impl->app->SetPublicUrl("http://127.0.0.1:" + std::to_string(impl->http->Port()) + "/");
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        // Takes down whatever was built, in reverse order, so Running() is false and Start can be
        // tried again.
        impl->http.reset();
        impl->app.reset();
        impl->storage.reset();
        return false;
    }
}

// The transport stops first, while the objects it answers from still exist. Calling this twice, or
// before Start, does nothing, so the destructor can call it in any state.
void EmbeddedServer::Stop() {
    if (impl->http) impl->http->Stop();
    impl->http.reset();
    impl->app.reset();
    impl->storage.reset();
}

bool EmbeddedServer::Running() const { return impl->http != nullptr; }

uint16_t EmbeddedServer::Port() const { return impl->http ? impl->http->Port() : 0; }

// While stopped, Port() is 0 and so is the port in this address; ask only after Start has
// succeeded.
std::string EmbeddedServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/"; }

std::string EmbeddedServer::ApiBaseUrl() const { return BaseUrl() + "api/"; }

}  // namespace server
