// overpaint-server: the game's HTTP server and image host, and the host's admin
// commands on the same store.
//
//   overpaint-server [--listen HOST:PORT] [--data DIR] [--postgres CONNINFO] [--public-url URL]
//                    [--user-id-key-file FILE] [--redis HOST:PORT] [--trusted-proxy ADDR[/BITS]]...
//                    [--web DIR [--web-cross-origin-isolation]]
//
// Several processes behind a load balancer share one PostgreSQL (--postgres:
// accounts, paintings and the image bytes) and one Redis (--redis: positions,
// rate limits, votes already counted).
//   overpaint-server --data DIR theme add ID START_MS END_MS | theme list | seed N
//                    | moderation list | moderation restore ID
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <pthread.h>

#include "engine/base/private_files.h"
#include "server/admin_commands.h"
#include "server/game_server.h"
#include "server/http_server.h"
#include "server/image_folder.h"
#include "server/postgres/postgres_image_table.h"
#include "server/postgres/postgres_storage.h"
#include "server/redis/redis_shared_state.h"
#include "server/sqlite/sqlite_storage.h"

namespace {

// Splits at the last colon, so an IPv6 address in brackets works: "[::1]:8080" gives host "::1"
// and port 8080. On false, host and port may already have been changed and must not be used.
bool SplitListen(const std::string& listen, std::string& host, uint16_t& port) {
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) return false;
    host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // stoi throws both for text that isn't a number and for one too large for an int; either way
    // the answer is false.
    try {
        int value = std::stoi(listen.substr(colon + 1));
        // Port 0 is let through on purpose: main then asks the server for its real port after the
        // start.
        if (value < 0 || value > 65535) return false;
        port = static_cast<uint16_t>(value);
    } catch (...) {
        return false;
    }
    // Rejects ":8080", so listening on all interfaces has to be asked for by address.
    return !host.empty();
}

}  // namespace

// The order matters: the key comes first because the store needs it, the store and its images come
// before the admin commands that use them, and only when no command was given are the server
// options looked at and the server started.
int main(int argc, char** argv) {
    CLI::App app{"Overpaint game server and image host"};
    std::string listen = "127.0.0.1:8080";
    std::string dataDir = "overpaint-data";
    std::string postgres;
    std::string publicUrl;
    int threads = 0;
    int handlerThreads = 0;
    bool quiet = false;
    bool noRateLimits = false;
    // Read from a default ServerConfig, so the default is kept in one place.
    int reportsToHide = server::ServerConfig{}.reportsToHide;
    app.add_option("--listen", listen, "HOST:PORT to listen on");
    app.add_option("--data", dataDir, "directory of the database and the images");
    app.add_option("--postgres", postgres,
                   "use PostgreSQL with this libpq connection string instead of SQLite; images are kept in the "
                   "database too (those found in the data folder are copied in at start)");
    app.add_option("--public-url", publicUrl, "base of the URLs handed out (default http://HOST:PORT/)");
    std::string userIdKeyFile;
    app.add_option("--user-id-key-file", userIdKeyFile,
                   std::string("file of the key that user ids are stored under, made when missing (default: ") +
                       "the data folder's name + \".user-id-key\", beside it; or 64 hex digits in " +
                       server::USER_ID_KEY_ENV + ")");
    std::string redis;
    app.add_option("--redis", redis,
                   "HOST:PORT of a Redis that several server processes share for player positions, rate limits "
                   "and votes already counted (default: each process keeps its own in memory)");
    int redisTimeoutMs = 1000;
    app.add_option("--redis-timeout-ms", redisTimeoutMs, "longest wait for Redis to connect or answer")
        ->check(CLI::Range(10, 60000));
    std::vector<std::string> trustedProxies;
    // Each use takes exactly one value, so a word after it isn't swallowed as another proxy, and
    // repeated uses add up instead of replacing each other.
    app.add_option("--trusted-proxy", trustedProxies,
                   "address (or ADDRESS/BITS) of a proxy in front of the server, repeatable: requests through it are "
                   "counted under the client address it gives in X-Forwarded-For; from anywhere else the header "
                   "is ignored")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--threads", threads, "connection threads (default: one per core)");
    app.add_option("--handler-threads", handlerThreads,
                   "threads for requests that need the store, password hashing or image checks "
                   "(default: 8 per core, at least 64)")
        ->check(CLI::Range(0, 1024));
    std::string webDir;
    app.add_option("--web", webDir,
                   "folder of the game's web build, served at /play/ (tools/build-web.sh makes build-web/play)");
    bool webIsolation = false;
    app.add_flag("--web-cross-origin-isolation", webIsolation,
                 "send the Cross-Origin-Opener-Policy and -Embedder-Policy headers with /play/, so a web build "
                 "with threads can use them");
    app.add_flag("--quiet", quiet, "do not log requests");
    app.add_flag("--no-rate-limits", noRateLimits, "for benchmarks, or behind a proxy that limits on its own");
    app.add_option("--reports-to-hide", reportsToHide, "reports from accounts that hide a painting from every list")
        ->check(CLI::Range(1, 1000000));

    auto* theme = app.add_subcommand("theme", "weekly themes");
    auto* themeAdd = theme->add_subcommand("add", "add a theme");
    std::string themeId;
    int64_t themeStart = 0, themeEnd = 0;
    themeAdd->add_option("ID", themeId)->required();
    themeAdd->add_option("START_MS", themeStart)->required();
    themeAdd->add_option("END_MS", themeEnd)->required();
    auto* themeList = theme->add_subcommand("list", "list the themes");
    // "theme" alone is an error, as is "moderation" below; each needs to be told what to do.
    theme->require_subcommand(1);
    auto* seed = app.add_subcommand("seed", "add generated sample paintings");
    int seedCount = 0;
    seed->add_option("N", seedCount)->required();
    auto* moderation = app.add_subcommand("moderation", "reported paintings");
    auto* moderationList = moderation->add_subcommand("list", "list reported paintings, hidden or not");
    auto* moderationRestore = moderation->add_subcommand("restore", "show a hidden painting again");
    std::string restoreId;
    moderationRestore->add_option("ID", restoreId)->required();
    moderation->require_subcommand(1);
    // At most one command per call; none at all means running the server.
    app.require_subcommand(0, 1);

    CLI11_PARSE(app, argc, argv);

    // The key stays out of the data folder: a copy of the folder (or of the
    // PostgreSQL database) alone cannot find or log in any user.
    server::UserIdKey userIdKey;
    const char* keyFromEnv = std::getenv(server::USER_ID_KEY_ENV);
    // A key file named on the command line wins over the environment, and a variable that is set
    // but empty counts as not set.
    if (userIdKeyFile.empty() && keyFromEnv && *keyFromEnv) {
        auto key = server::UserIdKey::FromHex(keyFromEnv);
        if (!key) {
            std::cerr << server::USER_ID_KEY_ENV << " must be 64 hex digits\n";
            return 1;
        }
        userIdKey = *key;
    } else {
        // Admin commands come through here too, so the first one run on a new data folder can be
        // what makes the key file.
        auto key = server::LoadOrCreateUserIdKey(userIdKeyFile.empty() ? server::DefaultUserIdKeyPath(dataDir)
                                                                        : userIdKeyFile);
        if (!key) {
            std::cerr << "cannot use the user id key: " << key.error().message << "\n";
            return 1;
        }
        userIdKey = *key;
    }

    // Declared ahead of the game and HTTP servers, which work on it by reference, so it is
    // destroyed after them.
    std::unique_ptr<server::Storage> storage;
    server::SharedState shared;
    try {
        std::error_code ec;
        // The folder is the user's choice: made private when made here, else left as it is.
        if (!engine::CreatePrivateDirectories(dataDir, ec))
            throw std::filesystem::filesystem_error("cannot make the data folder", dataDir, ec);
        // Both stores get the same key, since user ids are stored under it; opening a store with
        // another key would leave its existing users unfindable.
        storage = postgres.empty() ? server::MakeSqliteStorage(dataDir + "/overpaint.db", userIdKey)
                                   : server::MakePostgresStorage(postgres, userIdKey);
        // Set only with PostgreSQL. Further down, an empty shared.images is what says that the
        // images live in the data folder.
        if (!postgres.empty()) shared.images = server::MakePostgresImageTable(postgres);
    } catch (const std::exception& e) {
        std::cerr << "cannot open the store: " << e.what() << "\n";
        return 1;
    }
    // Every process gets its own data folder's images into the shared table,
    // so a host that ran with images on disk loses none of them.
    if (shared.images && std::filesystem::is_directory(std::filesystem::path(dataDir) / "images")) {
        // A failed copy stops the start, so that the server doesn't run with some of its images
        // out of reach.
        try {
            server::ImageFolder folder(dataDir);
            // Only missing images are copied, so later starts can repeat this without storing them
            // again.
            int copied = server::CopyMissingImages(folder, *shared.images);
            if (copied > 0) std::cerr << "copied " << copied << " images from the data folder into PostgreSQL\n";
        } catch (const std::exception& e) {
            std::cerr << "cannot copy the data folder's images into PostgreSQL: " << e.what() << "\n";
            return 1;
        }
    }

    try {
        // A subcommand tests true when it was given on the command line. Each branch returns, so
        // --listen, --redis and the other server options are not checked for admin commands.
        if (*themeAdd) return server::AdminThemeAdd(*storage, themeId, themeStart, themeEnd, std::cout, std::cerr);
        if (*themeList) return server::AdminThemeList(*storage, std::cout);
        if (*seed) {
            // Takes the shared table out of shared, which is fine only because this branch returns
            // and the server below is never built. Without a table, the samples' images go into
            // the data folder.
            server::ImageStore images(shared.images ? std::move(shared.images)
                                                    : std::make_unique<server::ImageFolder>(dataDir));
            return server::AdminSeed(*storage, images, seedCount, std::cout, std::cerr);
        }
        if (*moderationList) return server::AdminModerationList(*storage, std::cout);
        if (*moderationRestore) return server::AdminModerationRestore(*storage, restoreId, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "command failed: " << e.what() << "\n";
        return 1;
    }

    std::string host;
    uint16_t port = 0;
    // From here on a malformed option value ends with 2, while a Redis or a port that can't be
    // used ends with 1.
    if (!SplitListen(listen, host, port)) {
        std::cerr << "--listen wants HOST:PORT, got " << listen << "\n";
        return 2;
    }
    server::ServerConfig config;
    for (const std::string& proxy : trustedProxies) {
        // One bad entry stops the start; leaving it out silently would have requests through that
        // proxy counted under the proxy's own address.
        if (!config.trustedProxies.Add(proxy)) {
            std::cerr << "--trusted-proxy wants an IP address or ADDRESS/BITS, got " << proxy << "\n";
            return 2;
        }
        std::cerr << "trusting X-Forwarded-For from " << proxy << "\n";
    }
    if (!redis.empty()) {
        // The address is parsed apart from the connection, so that a typing error and a Redis that
        // can't be used give different messages and exit codes.
        auto address = server::ParseRedisAddress(redis);
        if (!address) {
            std::cerr << "--redis wants HOST:PORT, got " << redis << "\n";
            return 2;
        }
        try {
            server::UseRedis(shared, *address, redisTimeoutMs);
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    // Checked before anything is started, so a mistyped folder shows up now and not as failing
    // requests under /play/.
    if (!webDir.empty() && !std::filesystem::is_directory(webDir)) {
        std::cerr << "--web wants a folder, got " << webDir << "\n";
        return 2;
    }
    config.webDir = webDir;
    config.webCrossOriginIsolation = webIsolation;
    config.reportsToHide = reportsToHide;
    config.handlerThreads = handlerThreads;
    // The limits are replaced by very large ones instead of being switched off, so requests still
    // take the same path through the limiter. This has to happen before the config is handed to
    // GameServer.
    if (noRateLimits) {
        server::RateLimit unlimited{1e9, 1e9};
        config.perToken = config.perAddress = config.positionsPerAddress = config.tokensPerAddress = unlimited;
        config.signUpsPerAddress = unlimited;
        config.maxConnectionsPerAddress = 0;  // behind a proxy every connection comes from one address
    }
    // shared is moved from here and must not be used afterwards; the store stays owned by main.
    server::GameServer game(*storage, dataDir, config, {}, std::move(shared));
    // Runs before the HTTP server starts, so no upload through this process can be under way while
    // leftovers are removed. A failure is only logged, because the server can work with leftovers
    // in place.
    try {
        server::ImageSweep swept = game.SweepLeftoverFiles();
        std::cerr << "start-up sweep: removed " << swept.tempFiles << " unfinished upload files and " << swept.orphans
                  << " unreferenced images" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "start-up sweep failed: " << e.what() << std::endl;
    }

    // Signals are taken by this thread only, with sigwait, so worker threads never see them.
    sigset_t signals;
    // sigemptyset has to come first: a sigset_t has no defined content until it is initialised.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // sigwait below needs both signals blocked in this thread; otherwise their default action
    // would end the process before http.Stop() runs.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The log function keeps a reference to this mutex, so it must outlive the HTTP server; being
    // declared before it ensures that. The lock keeps lines from different threads whole.
    std::mutex logMutex;
    server::HttpServer::LogSink log;
    if (!quiet) {
        log = [&logMutex](const std::string& line) {
            std::lock_guard lock(logMutex);
            std::cerr << line << "\n";
        };
    }
    server::HttpServer http(game, host, port, threads, log);
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // The port is a parameter because with --listen HOST:0 the real one is known only after Start.
    // A --public-url is handed out exactly as given, whatever the port.
    auto urlFor = [&](uint16_t p) {
        return publicUrl.empty() ? "http://" + shownHost + ":" + std::to_string(p) + "/" : publicUrl;
    };
    // Known before the first request can arrive, except for port 0, whose number
    // nobody can know (or use) before Start returns.
    if (port != 0) game.SetPublicUrl(urlFor(port));
    // Start throws when the server can't begin listening, for instance on a port already in use.
    try {
        http.Start();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (port == 0) game.SetPublicUrl(urlFor(http.Port()));
    // Shows the port in use, which differs from the one asked for when that was 0.
    std::cerr << "overpaint-server listening on " << shownHost << ":" << http.Port() << " (" << storage->EngineName()
              << ")" << std::endl;
    if (!webDir.empty()) std::cerr << "serving " << webDir << " at " << urlFor(http.Port()) << "play/" << std::endl;
    int received = 0;
    // The main thread waits here for as long as the server runs; SIGINT and SIGTERM lead to the
    // same orderly stop.
    sigwait(&signals, &received);
    std::cerr << "stopping" << std::endl;
    // Stopped explicitly while the game, the log mutex and the store still exist; they are
    // destroyed only when main returns.
    http.Stop();
    return 0;
}
