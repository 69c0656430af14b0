// Test support: PostgreSQL start-up, engines, the game client, canvas PNGs.
#include "server_test_support.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <libpq-fe.h>
#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/image/png_codec.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"
#include "server/postgres/postgres_storage.h"
#include "server/sqlite/sqlite_storage.h"
#include "tests/support/loopback_port.h"

namespace servertest {

namespace fs = std::filesystem;

namespace {

// Gives the server tests real stores, servers and clients. MakeStorage opens either a SQLite file
// or a new database on one PostgreSQL server, which the first request starts and the process then
// shares until exit. LoopbackServer puts a GameServer over such a store behind HTTP, and
// GameClient reaches it through HttpRequest, fetching a token before its first call. A PostgreSQL
// that cannot start gives a null pointer and a stored reason instead of an exception, so tests can
// skip.
const char* PG_BIN = "/usr/lib/postgresql/15/bin";

// Runs a program (as `user` when given) and waits; returns its exit status.
int Run(const std::vector<std::string>& argv, const std::string& user, const std::string& logFile) {
    std::vector<std::string> full;
    // execv does no PATH search, so the first element must be a full path, with or without this
    // prefix.
    if (!user.empty()) full = {"/usr/sbin/runuser", "-u", user, "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    pid_t child = fork();
    if (child == 0) {
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> args;
        for (auto& a : full) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit skips the static destructors copied by fork; a plain exit here could stop a
        // TestPostgres that the parent still uses.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, so callers comparing with 0 catch that as well as a
    // failing exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Kept outside TestPostgres because a failed start deletes the object, while the reason must still
// be readable afterwards.
std::string& StartFailure() {
    static std::string reason;
    return reason;
}

std::string& DurableStartFailure() {
    static std::string reason;
    return reason;
}

}  // namespace

// The caller owns the returned object; both callers put it in a static unique_ptr.
TestPostgres* TestPostgres::Launch(bool durable, std::string& reason) {
    auto* pg = new TestPostgres;
    if (!pg->Start(durable, reason)) {
        delete pg;
        return nullptr;
    }
    return pg;
}

TestPostgres* TestPostgres::Get() {
    // The static is initialised once, even when the start fails: later calls return the same null
    // without another attempt. The reason is therefore filled in only after the first call of Get.
    static std::unique_ptr<TestPostgres> instance(Launch(false, StartFailure()));
    return instance.get();
}

std::string TestPostgres::Reason() { return StartFailure(); }

TestPostgres* TestPostgres::GetDurable() {
    // Separate from the server of Get, with its own directory, port and reason, so both can run at
    // once.
    static std::unique_ptr<TestPostgres> instance(Launch(true, DurableStartFailure()));
    return instance.get();
}

std::string TestPostgres::DurableReason() { return DurableStartFailure(); }

bool TestPostgres::Start(bool durable, std::string& reason) {
    if (!fs::exists(std::string(PG_BIN) + "/postgres") || !fs::exists(std::string(PG_BIN) + "/initdb")) {
        reason = std::string("PostgreSQL binaries not found in ") + PG_BIN;
        return false;
    }
    std::string user;
    // PostgreSQL refuses to run as root, so initdb and the server are then run as another user.
    if (geteuid() == 0) {
        if (!getpwnam("postgres")) {
            reason = "running as root and there is no postgres user to run PostgreSQL as";
            return false;
        }
        user = "postgres";
    }
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/overpaint-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        reason = "cannot make a temporary directory";
        return false;
    }
    dir = pattern;
    if (!user.empty()) {
        passwd* pw = getpwnam(user.c_str());
        // mkdtemp makes a directory only its owner can enter; without the change of owner, initdb
        // could not create the data folder in it.
        chown(dir.c_str(), pw->pw_uid, pw->pw_gid);
    }
    std::string log = dir + "/log.txt";
    // Trust authentication and the superuser name given here are what let NewDatabase connect as
    // postgres without a password.
    if (Run({std::string(PG_BIN) + "/initdb", "-D", dir + "/data", "-A", "trust", "-U", "postgres", "--no-sync",
             "-E", "UTF8"},
            user, log) != 0) {
        reason = "initdb failed; see " + log;
        return false;
    }
    port = testsupport::FreeLoopbackPort();
    // The -k option puts the Unix socket in the temporary directory, so the server needs no write
    // access to a system-wide one.
    std::string options = "-p " + std::to_string(port) + " -k " + dir + " -c listen_addresses=127.0.0.1";
    options += durable ? " -c fsync=on -c synchronous_commit=on -c full_page_writes=on"
                       : " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // With -w, pg_ctl returns only once the server accepts connections or 60 seconds have passed,
    // so NewDatabase can connect straight after a successful start.
    if (Run({std::string(PG_BIN) + "/pg_ctl", "-D", dir + "/data", "-l", dir + "/server.log", "-o", options, "-w",
             "-t", "60", "start"},
            user, log) != 0) {
        reason = "PostgreSQL did not start; see " + dir + "/server.log";
        return false;
    }
    std::ifstream pidFile(dir + "/data/postmaster.pid");
    // The first line of this file is the server's process id. If it cannot be read, pid stays 0,
    // the start counts as failed and the destructor sends no signal.
    pidFile >> pid;
    return pid > 0;
}

TestPostgres::~TestPostgres() {
    if (pid > 0) {
        kill(static_cast<pid_t>(pid), SIGINT);  // fast shutdown
        // Signal 0 only asks whether the process exists. The server was started by pg_ctl and is
        // no child of this process, so waitpid cannot be used. The wait lasts at most 200 x 50 ms
        // = 10 s and comes before the files are removed from under the server.
        for (int i = 0; i < 200 && kill(static_cast<pid_t>(pid), 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    // The directory name is empty when Start gave up before making one.
    if (!dir.empty()) fs::remove_all(dir, ec);
}

std::string TestPostgres::NewDatabase() {
    std::string base = "host=127.0.0.1 port=" + std::to_string(port) + " user=postgres";
    // In process 4711 the first two calls give t4711_1 and t4711_2.
    std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases);
    // CREATE DATABASE needs an open connection to some existing database, here the postgres one
    // that initdb makes.
    PGconn* conn = PQconnectdb((base + " dbname=postgres").c_str());
    PGresult* res = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    PQclear(res);
    PQfinish(conn);
    return base + " dbname=" + name;
}

std::string EngineName(Engine engine) { return engine == Engine::Sqlite ? "Sqlite" : "Postgres"; }

const server::UserIdKey& TestUserIdKey() {
    static const server::UserIdKey key = *server::UserIdKey::FromHex(std::string(64, '7'));
    return key;
}

namespace {
// The server programs the tests start take the same key from the environment,
// instead of leaving a key file beside each temporary data folder.
const bool KEY_IN_ENVIRONMENT = [] {
    TestUserIdKey();
    // Set during static initialisation, before any test starts a program, and overwriting an
    // inherited value. The digits must match those in TestUserIdKey, so change both together.
    return setenv(server::USER_ID_KEY_ENV, std::string(64, '7').c_str(), 1) == 0;
}();
}  // namespace

std::unique_ptr<server::Storage> MakeStorage(Engine engine, const std::string& dir) {
    // The SQLite file is as fresh as the directory: a second call with the same one reopens the
    // same store. PostgreSQL ignores the directory and gets a new database on each call.
    if (engine == Engine::Sqlite) return server::MakeSqliteStorage(dir + "/overpaint.db", TestUserIdKey());
    TestPostgres* pg = TestPostgres::Get();
    if (!pg) return nullptr;
    return server::MakePostgresStorage(pg->NewDatabase(), TestUserIdKey());
}

server::ServerConfig FastConfig() {
    server::ServerConfig config;
    config.passwordMemoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    config.passwordOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    // The first number is the refill per second, the second the most a bucket holds.
    server::RateLimit unlimited{1e9, 1e9};
    config.perToken = config.perAddress = config.positionsPerAddress = config.tokensPerAddress = unlimited;
    config.signUpsPerAddress = unlimited;
    config.maxConnectionsPerAddress = 0;
    return config;
}

std::vector<uint8_t> CanvasPng(uint32_t seed, int width, int height) {
    // Widening the first factor makes the whole product size_t; 512 x 512 gives 1,048,576 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    std::mt19937 rng(seed);
    // Declarators are evaluated left to right and mt19937 is fully specified, so a seed gives the
    // same colours everywhere.
    uint8_t r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()), b = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        // Green varies with the pixel index modulo 7 and wraps at 256: from 253, pixel 5 gets 258
        // - 256 = 2.
        px[i + 1] = static_cast<uint8_t>(g + (i / 4) % 7);
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return engine::EncodePng(px, width, height).bytes;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

HttpReply HttpRequest(uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                      const std::string& contentType, const std::vector<std::pair<std::string, std::string>>& headers) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    HttpReply reply;
    try {
        boost::asio::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.expires_after(std::chrono::seconds(30));
        stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        http::request<http::string_body> req(http::string_to_verb(method), target, 11);
        req.set(http::field::host, "127.0.0.1");
        if (!contentType.empty()) req.set(http::field::content_type, contentType);
        // insert adds a field where set would replace it, so a name listed twice is sent twice.
        for (const auto& [name, value] : headers) req.insert(name, value);
        req.body() = body;
        // Derives Content-Length from the body, so the body must be in place first.
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        // Raises the parser's default limit; a larger body throws and ends up as status 0.
        parser.body_limit(64 * 1024 * 1024);
        parser.skip(method == "HEAD");  // a HEAD reply announces a body it does not carry
        http::read(stream, buffer, parser);
        auto res = parser.release();
        reply.status = static_cast<int>(res.result_int());
        reply.body = res.body();
        for (const auto& field : res) {
            std::string name(field.name_string());
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // When a reply repeats a header, the last value wins.
            reply.headers[name] = std::string(field.value());
        }
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

GameClient::GameClient(uint16_t p) : port(p) {
    // One generator for all clients, so each draws a different part of its sequence; the mutex
    // allows construction on several threads.
    static std::mt19937 rng(std::random_device{}());
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    gameId = protocol::MakeGameId(rng);
}

bool GameClient::FetchToken() {
    HttpReply r = HttpRequest(port, "GET", "/api/token?id=" + protocol::EscapeQueryComponent(gameId));
    if (r.status != 200) return false;
    auto decoded = protocol::DecodeTokenReply(r.body);
    if (decoded.fields < 3) return false;
    token = decoded.reply.token;
    // The token and its number belong together, so both change only after a complete reply. With
    // tsMod 1000 and sTs 42 the number is 1042; a missing sTs counts as 0.
    number = decoded.reply.tsMod + decoded.reply.sTs.value_or(0);
    return true;
}

std::string GameClient::TokenString() const { return protocol::BuildTokenString(gameId, token, number); }

std::string GameClient::Params() const {
    // Starts the query string, so a path handed to Send must not contain a "?" of its own.
    std::string p = "?token=" + protocol::EscapeQueryComponent(TokenString());
    if (!userId.empty()) p += "&userId=" + protocol::EscapeQueryComponent(userId);
    return p;
}

HttpReply GameClient::Send(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& contentType, bool withParams) {
    if (withParams && token.empty()) FetchToken();
    HttpReply r = HttpRequest(port, method, "/api/" + path + (withParams ? Params() : ""), body, contentType);
    if (withParams && r.status == 401) {  // an expired token is fetched again, as the game does
        FetchToken();
        // Params is built again to carry the new token. There is one retry only: a second 401 goes
        // back to the caller.
        r = HttpRequest(port, method, "/api/" + path + Params(), body, contentType);
    }
    return r;
}

HttpReply GameClient::Get(const std::string& path) { return Send("GET", path, "", "", true); }

HttpReply GameClient::PostForm(const std::string& path,
                               const std::vector<std::pair<std::string, std::string>>& fields) {
    return Send("POST", path, protocol::EncodeForm(fields), "application/x-www-form-urlencoded", true);
}

HttpReply GameClient::PostPng(const std::string& path, const std::string& bytes) {
    // The PNG bytes are sent raw, not form-encoded, despite the content type.
    return Send("POST", path, bytes, "application/x-www-form-urlencoded", true);
}

HttpReply GameClient::PostJson(const std::string& path, const std::string& json) {
    return Send("POST", path, json, "application/json", true);
}

HttpReply GameClient::SignUp(const std::string& username, const std::string& email, const std::string& password) {
    HttpReply r = PostForm("users/signup", {{"username", username}, {"email", email}, {"password", password}});
    if (r.status == 200) {
        auto start = r.body.find("\"id\":\"");
        // The marker is 6 characters long and the id is the 32 after it. This relies on JSON
        // without spaces and on the user's id being the first "id" key.
        if (start != std::string::npos) userId = r.body.substr(start + 6, 32);
    }
    return r;
}

HttpReply GameClient::LogIn(const std::string& email, const std::string& password) {
    std::string saved = userId;
    // Keeps "&userId=" off the login request; a refused login puts the earlier id back.
    userId.clear();
    HttpReply r = PostForm("users/login", {{"email", email}, {"password", password}});
    if (r.status == 200) {
        auto start = r.body.find("\"id\":\"");
        if (start != std::string::npos) userId = r.body.substr(start + 6, 32);
    } else {
        userId = saved;
    }
    return r;
}

LoopbackServer::LoopbackServer(server::Storage& storage, const std::string& dataDir, server::ServerConfig config,
                               server::GameServer::Clock clock, int connectionThreads, server::SharedState shared) {
    app = std::make_unique<server::GameServer>(storage, dataDir, std::move(config), std::move(clock),
                                               std::move(shared));
    // The HTTP server refers to the app, so the app is made first. Port 0 lets the system choose,
    // which is why the public URL is set only afterwards.
    http = std::make_unique<server::HttpServer>(*app, "127.0.0.1", 0, connectionThreads);
    http->Start();
    app->SetPublicUrl(BaseUrl());
}

// Stops serving while the app still exists; the members are then destroyed in reverse order, http
// before app.
LoopbackServer::~LoopbackServer() { http->Stop(); }

std::string LoopbackServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(http->Port()) + "/"; }

std::string PathOfUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto slash = url.find('/', scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

}  // namespace servertest
