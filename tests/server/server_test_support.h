// Shared pieces of the server tests: temporary directories, a PostgreSQL of the
// test's own, both storage engines behind one switch, a small HTTP client that
// speaks the game's token scheme, and valid canvas PNGs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/game_server.h"
#include "server/http_server.h"
#include "server/storage.h"
#include "server/user_identity.h"
#include "tests/support/temp_dir.h"

namespace servertest {

using testsupport::TempDir;

// A PostgreSQL server started for this test program (as the unprivileged
// "postgres" user when running as root) on a free loopback port, stopped by its
// process id at exit. Nothing when the binaries are missing; `Reason` says why.
// `Get` runs with fsync and synchronous commit off, for speed; `GetDurable` is a
// second server with both on, for the tests that kill the program writing to it.
class TestPostgres {
public:
    static TestPostgres* Get();
    static std::string Reason();
    static TestPostgres* GetDurable();
    static std::string DurableReason();
    // A new empty database and its connection string.
    std::string NewDatabase();

    ~TestPostgres();

private:
    TestPostgres() = default;
    static TestPostgres* Launch(bool durable, std::string& reason);
    bool Start(bool durable, std::string& reason);
    std::string dir;
    int port = 0;
    long pid = 0;
    int databases = 0;
};

enum class Engine { Sqlite, Postgres };
std::string EngineName(Engine engine);

// A fresh, empty store of the engine; null when PostgreSQL is not available.
std::unique_ptr<server::Storage> MakeStorage(Engine engine, const std::string& dir);
// The user id key of the tests' stores: one fixed key, so a store reopened in a
// test finds its users again.
const server::UserIdKey& TestUserIdKey();

// Production settings with rate limits lifted and password hashing at libsodium's
// minimum cost: for tests that are about neither.
server::ServerConfig FastConfig();

// A valid 512 x 512 RGBA canvas PNG whose pixels depend on `seed`.
std::vector<uint8_t> CanvasPng(uint32_t seed, int width = 512, int height = 512);
std::string AsString(const std::vector<uint8_t>& bytes);

struct HttpReply {
    int status = 0;  // 0: no reply at all
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
};

// One blocking request on a new connection, with `headers` added.
HttpReply HttpRequest(uint16_t port, const std::string& method, const std::string& target,
                      const std::string& body = "", const std::string& contentType = "",
                      const std::vector<std::pair<std::string, std::string>>& headers = {});

// A player's client: a game id, the token exchange on first use and whenever the
// token is refused, and "?token=" / "&userId=" on every request like the game's.
class GameClient {
public:
    explicit GameClient(uint16_t port);
    HttpReply Get(const std::string& path);
    HttpReply PostForm(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields);
    HttpReply PostPng(const std::string& path, const std::string& bytes);
    HttpReply PostJson(const std::string& path, const std::string& json);
    bool FetchToken();

    std::string userId;  // sent as "&userId=" when not empty
    std::string gameId;
    std::string TokenString() const;
    std::string Params() const;

    // Signs up (or logs in) and keeps the user id; returns the reply.
    HttpReply SignUp(const std::string& username, const std::string& email, const std::string& password);
    HttpReply LogIn(const std::string& email, const std::string& password);

private:
    HttpReply Send(const std::string& method, const std::string& path, const std::string& body,
                   const std::string& contentType, bool withParams);
    uint16_t port;
    std::string token;
    int64_t number = 0;
};

// An in-process server on a free loopback port over `storage`.
class LoopbackServer {
public:
    LoopbackServer(server::Storage& storage, const std::string& dataDir, server::ServerConfig config = FastConfig(),
                   server::GameServer::Clock clock = {}, int connectionThreads = 4, server::SharedState shared = {});
    ~LoopbackServer();
    uint16_t Port() const { return http->Port(); }
    std::string BaseUrl() const;
    server::GameServer& App() { return *app; }

private:
    std::unique_ptr<server::GameServer> app;
    std::unique_ptr<server::HttpServer> http;
};

// Body text after the last "/" of a URL, for following the server's image URLs.
std::string PathOfUrl(const std::string& url);

}  // namespace servertest
