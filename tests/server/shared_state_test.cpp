// Several server processes on one database and one Redis: images stored
// through one are served by another, players and allowances are shared, and
// the client's address behind a proxy is believed only from trusted proxies.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"
#include "server/image_folder.h"
#include "server/passwords.h"
#include "server/postgres/postgres_image_table.h"
#include "server/postgres/postgres_storage.h"
#include "server/redis/redis_batched_positions.h"
#include "server/redis/redis_buckets.h"
#include "server/redis/redis_positions.h"
#include "server/redis/redis_sessions.h"
#include "server/redis/redis_shared_state.h"
#include "server/sqlite/sqlite_storage.h"
#include "server/trusted_proxies.h"
#include "server/vote_memory.h"
#include "server_test_support.h"
#include "test_redis.h"
#include "tests/support/loopback_port.h"

namespace {

using namespace servertest;

// A player's client calling GameServer::Handle straight, from a chosen address.
class Player {
public:
    Player(server::GameServer& app, std::string address, uint32_t seed) : app(app), address(std::move(address)) {
        std::mt19937 rng(seed);
        gameId = protocol::MakeGameId(rng);
    }

    server::ApiRequest Request(const std::string& method, const std::string& path, const std::string& body = "") {
        if (token.empty()) FetchToken();
        server::ApiRequest r;
        r.method = method;
        r.path = "/api/" + path;
        r.query = "token=" + protocol::EscapeQueryComponent(protocol::BuildTokenString(gameId, token, number));
        if (!userId.empty()) r.query += "&userId=" + protocol::EscapeQueryComponent(userId);
        r.body = body;
        r.remoteAddress = address;
        return r;
    }
    server::ApiResponse Call(const std::string& method, const std::string& path, const std::string& body = "") {
        return app.Handle(Request(method, path, body));
    }
    int FetchToken() {
        server::ApiRequest r;
        r.method = "GET";
        r.path = "/api/token";
        r.query = "id=" + gameId;
        r.remoteAddress = address;
        auto reply = app.Handle(r);
        auto decoded = protocol::DecodeTokenReply(reply.body);
        token = decoded.reply.token;
        number = decoded.reply.tsMod + decoded.reply.sTs.value_or(0);
        return reply.status;
    }
    int Report(const std::string& name, const std::string& location = "MainScene") {
        return ReportAndSee(name, location).first;
    }
    // The status and the names the reply lists.
    std::pair<int, std::vector<std::string>> ReportAndSee(const std::string& name, const std::string& location) {
        protocol::PlayerPosInfo info;
        info.username = name;
        info.locationId = location;
        auto reply = Call("POST", "playerposition/update", protocol::ToJsonText(info));
        std::vector<std::string> names;
        if (auto result = protocol::ParsePlayerPosResult(reply.body)) {
            for (const auto& p : result->playerPositions) names.push_back(p.username);
        }
        std::sort(names.begin(), names.end());
        return {reply.status, names};
    }

    server::GameServer& app;
    std::string address;
    std::string gameId, token, userId;
    int64_t number = 0;
};

// The production allowances, with cheap password hashing.
server::ServerConfig ProductionLimits() {
    server::ServerConfig config = FastConfig();
    server::ServerConfig production;
    config.perToken = production.perToken;
    config.perAddress = production.perAddress;
    config.positionsPerAddress = production.positionsPerAddress;
    config.positionsPerToken = production.positionsPerToken;
    config.tokensPerAddress = production.tokensPerAddress;
    return config;
}

TEST(TrustedProxiesTest, TheClientIsTheLastHopNoTrustedProxyAdded) {
    server::TrustedProxies proxies;
    for (const char* entry : {"127.0.0.1", "10.0.0.0/8", "2001:db8::/32"}) ASSERT_TRUE(proxies.Add(entry)) << entry;
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.5", "1.2.3.4", "203.0.113.5"},          // not a proxy: the header is the client's own text
        {"11.0.0.1", "1.2.3.4", "11.0.0.1"},                // just outside 10.0.0.0/8
        {"127.0.0.2", "1.2.3.4", "127.0.0.2"},              // a single address is no range
        {"127.0.0.1", "", "127.0.0.1"},                     // a proxy's own request
        {"127.0.0.1", "1.2.3.4", "1.2.3.4"},
        {"127.0.0.1", "6.6.6.6, 1.2.3.4", "1.2.3.4"},       // what the client sent itself stays ignored
        {"127.0.0.1", "6.6.6.6,1.2.3.4 , 10.1.2.3", "1.2.3.4"},  // an inner proxy of ours is passed over
        {"10.9.9.9", "junk, 10.0.0.7", "10.0.0.7"},         // garbage ends the chain at the last trusted hop
        {"127.0.0.1", "not-an-address", "127.0.0.1"},
        {"127.0.0.1", "10.0.0.2, 10.0.0.3", "10.0.0.2"},    // proxies all the way: the first of them
        {"::ffff:127.0.0.1", "1.2.3.4", "1.2.3.4"},         // IPv4-mapped peer
        {"127.0.0.1", "::ffff:1.2.3.4", "1.2.3.4"},         // written as the server writes addresses
        {"2001:db8::1", "2001:db9::5", "2001:db9::5"},
        {"2001:db9::1", "1.2.3.4", "2001:db9::1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxies.ClientAddress(c.peer, c.forwardedFor), c.client) << c.peer << " / " << c.forwardedFor;

    server::TrustedProxies empty;
    EXPECT_EQ(empty.ClientAddress("127.0.0.1", "1.2.3.4"), "127.0.0.1");
    for (const char* bad : {"", "1.2.3", "1.2.3.4/33", "::/129", "10.0.0.0/", "10.0.0.0/x", "host.example"})
        EXPECT_FALSE(server::TrustedProxies().Add(bad)) << bad;
    server::TrustedProxies everyone;
    ASSERT_TRUE(everyone.Add("0.0.0.0/0"));
    EXPECT_TRUE(everyone.Trusts("198.51.100.1"));
}

TEST(TrustedProxiesTest, OverHttpOnlyATrustedPeerNamesTheAddressLimitsCount) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    server::ServerConfig config = FastConfig();
    config.tokensPerAddress = {0.001, 2};
    server::ServerConfig trusting = config;
    ASSERT_TRUE(trusting.trustedProxies.Add("127.0.0.1"));
    LoopbackServer plain(*store, dir.Path() + "/a", config);
    LoopbackServer proxied(*store, dir.Path() + "/b", trusting);
    std::mt19937 rng(5);
    auto exchange = [&](LoopbackServer& srv, const std::string& client) {
        return HttpRequest(srv.Port(), "GET", "/api/token?id=" + protocol::MakeGameId(rng), "", "",
                           {{"X-Forwarded-For", client}})
            .status;
    };
    // Behind the trusted proxy every client has its own two exchanges.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(exchange(proxied, "192.0.2." + std::to_string(i)), 200) << i;
    EXPECT_EQ(exchange(proxied, "192.0.2.0"), 200);
    EXPECT_EQ(exchange(proxied, "192.0.2.0"), 429);
    // Elsewhere a client naming a new address each time still shares one allowance.
    EXPECT_EQ(exchange(plain, "192.0.2.10"), 200);
    EXPECT_EQ(exchange(plain, "192.0.2.11"), 200);
    EXPECT_EQ(exchange(plain, "192.0.2.12"), 429);
}

// Thirty players behind one address, spread over `apps` in turn: a minute of
// play is never refused, and one of them flooding is stopped by its own
// allowance while the others go on.
void PlayAMinuteThenFlood(const std::vector<server::GameServer*>& apps, std::atomic<int64_t>& now) {
    std::vector<Player> players;
    for (int i = 0; i < 30; ++i) players.emplace_back(*apps[i % apps.size()], "198.51.100.7", 100 + i);
    for (auto& p : players) ASSERT_EQ(p.FetchToken(), 200);
    // A minute of play: every player reports each 0.75 s and opens a list every 3 s.
    for (int tick = 0; tick < 80; ++tick) {
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(players[i].Report("p" + std::to_string(i)), 200) << "tick " << tick << " player " << i;
            if ((tick + i) % 4 == 0) {
                ASSERT_EQ(players[i].Call("GET", "collections/weekly").status, 200) << "tick " << tick;
            }
        }
        now += 750;
    }
    // One of them floods: its own allowance stops it, and the others go on.
    int refused = 0;
    for (int i = 0; i < 300; ++i) refused += players[0].Report("p0") == 429;
    EXPECT_GT(refused, 200);
    for (int i = 1; i < 30; ++i) EXPECT_EQ(players[i].Report("p" + std::to_string(i)), 200) << i;
}

TEST(SharedLimitsTest, ThirtyPlayersBehindOneAddressAreNeverRefusedWhileOneFloodIs) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    std::atomic<int64_t> now{1'800'000'000'000};
    server::GameServer app(*store, dir.Path(), ProductionLimits(), [&] { return now.load(); });
    PlayAMinuteThenFlood({&app}, now);
}

TEST(VoteMemoryTest, RemembersWithinItsBoundAndLifetime) {
    server::VoteMemory memory(8);
    std::string like = server::VoteMemory::Digest("like", "1_1_2", "u:someone");
    EXPECT_NE(like, server::VoteMemory::Digest("report", "1_1_2", "u:someone"));
    EXPECT_NE(like, server::VoteMemory::Digest("like", "1_1_2", "u:someone else"));
    EXPECT_EQ(like.find("someone"), std::string::npos);
    EXPECT_FALSE(memory.Known(like, 0));
    memory.Remember(like, 0);
    std::string report = server::VoteMemory::Digest("report", "1_1_2", "u:someone");
    memory.Remember(report, 0, 1000);
    EXPECT_TRUE(memory.Known(like, 10'000'000));
    EXPECT_TRUE(memory.Known(report, 999));
    EXPECT_FALSE(memory.Known(report, 1000));
    // Past its bound the oldest entries go; the newest stay.
    for (int i = 0; i < 20; ++i) memory.Remember(server::VoteMemory::Digest("like", std::to_string(i), "v"), 0);
    EXPECT_FALSE(memory.Known(like, 0));
    EXPECT_TRUE(memory.Known(server::VoteMemory::Digest("like", "19", "v"), 0));
    EXPECT_TRUE(memory.Known(server::VoteMemory::Digest("like", "16", "v"), 0));
}

// Paintings uploaded through `painter`; their ids.
std::string UploadStep1(Player& painter, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string id = protocol::MakeFileId(rng);
    EXPECT_EQ(painter.Call("POST", "upload/1/" + id, AsString(CanvasPng(seed))).status, 200);
    return id;
}

TEST(VoteMemoryTest, RepeatedVotesAreAnsweredFromMemoryAndARestoredPaintingCanBeReportedAgain) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    std::atomic<int64_t> now{1'800'000'000'000};
    server::GameServer app(*store, dir.Path(), FastConfig(), [&] { return now.load(); });
    Player painter(app, "10.0.0.1", 1), voter(app, "10.0.0.2", 2);
    std::string id = UploadStep1(painter, 3);
    auto atOnce = [&](const std::string& path) { return app.AnswerAtOnce(voter.Request("GET", path)); };
    EXPECT_FALSE(atOnce("likes/like/" + id)) << "a first like needs the store";
    EXPECT_EQ(voter.Call("GET", "likes/like/" + id).body, "true");
    for (const char* path : {"likes/like/", "likes/dislike/"}) {
        if (std::string(path) == "likes/dislike/") {
            EXPECT_EQ(voter.Call("GET", path + id).body, "true");
        }
        auto repeated = atOnce(path + id);
        ASSERT_TRUE(repeated) << path;
        EXPECT_EQ(repeated->body, "false");
    }
    EXPECT_EQ(store->GetPainting(id)->likes, 1);
    // A restore forgets the painting's reports; the memory of a report fades
    // soon enough for the reporter to report it again.
    ASSERT_TRUE(store->RestorePainting(id));
    now += 61 * 1000;
    EXPECT_FALSE(atOnce("likes/dislike/" + id));
    EXPECT_EQ(voter.Call("GET", "likes/dislike/" + id).body, "true");
    EXPECT_TRUE(atOnce("likes/like/" + id)) << "a like is remembered for good";
}

TEST(SharedImagesTest, AnImageStoredThroughOneProcessIsServedByAnother) {
    TestPostgres* pg = TestPostgres::Get();
    if (!pg) GTEST_SKIP() << TestPostgres::Reason();
    std::string conninfo = pg->NewDatabase();
    auto storeA = server::MakePostgresStorage(conninfo, TestUserIdKey());
    auto storeB = server::MakePostgresStorage(conninfo, TestUserIdKey());
    TempDir dirA, dirB;
    server::SharedState sharedA, sharedB;
    sharedA.images = server::MakePostgresImageTable(conninfo);
    sharedB.images = server::MakePostgresImageTable(conninfo);
    LoopbackServer a(*storeA, dirA.Path(), FastConfig(), {}, 2, std::move(sharedA));
    LoopbackServer b(*storeB, dirB.Path(), FastConfig(), {}, 2, std::move(sharedB));

    GameClient painter(a.Port());
    std::mt19937 rng(11);
    std::string id = protocol::MakeFileId(rng);
    ASSERT_EQ(painter.PostPng("upload/1/" + id, AsString(CanvasPng(11))).status, 200);
    GameClient viewer(b.Port());
    auto piece = protocol::ParseFileData(viewer.Get("piece/id/" + id).body);
    ASSERT_TRUE(piece);
    std::string path = PathOfUrl(piece->path);
    std::string hash = path.substr(8, 64);
    for (int read = 0; read < 2; ++read) {  // from the table, then from B's memory
        HttpReply image = HttpRequest(b.Port(), "GET", path);
        ASSERT_EQ(image.status, 200) << read;
        EXPECT_EQ(image.headers["content-type"], "image/png");
        EXPECT_EQ(image.headers["cache-control"], "public, max-age=31536000, immutable");
        EXPECT_EQ(image.headers["etag"], "\"" + hash + "\"");
        EXPECT_EQ(server::Sha256Hex(image.body.data(), image.body.size()), hash);
    }
    // A client holding the hash needs no bytes.
    for (const std::string& tag : {"\"" + hash + "\"", "W/\"" + hash + "\"", "\"other\", \"" + hash + "\""}) {
        HttpReply again = HttpRequest(b.Port(), "GET", path, "", "", {{"If-None-Match", tag}});
        EXPECT_EQ(again.status, 304) << tag;
        EXPECT_TRUE(again.body.empty());
        EXPECT_EQ(again.headers["etag"], "\"" + hash + "\"");
    }
    EXPECT_EQ(HttpRequest(b.Port(), "GET", path, "", "", {{"If-None-Match", "\"other\""}}).status, 200);
    EXPECT_EQ(HttpRequest(a.Port(), "GET", "/images/" + std::string(64, 'a') + ".png").status, 404);
    // Nothing went to either data folder.
    EXPECT_FALSE(std::filesystem::exists(dirA.Path() + "/images/" + hash.substr(0, 2)));
}

TEST(SharedImagesTest, TheTableIsSweptOfUnnamedImagesAndTakesInAFoldersImages) {
    TestPostgres* pg = TestPostgres::Get();
    if (!pg) GTEST_SKIP() << TestPostgres::Reason();
    std::string conninfo = pg->NewDatabase();
    auto store = server::MakePostgresStorage(conninfo, TestUserIdKey());
    TempDir dir;
    server::ImageFolder folder(dir.Path());
    std::vector<uint8_t> kept = CanvasPng(1), stray = CanvasPng(2);
    std::string keptHash = server::Sha256Hex(kept.data(), kept.size());
    std::string strayHash = server::Sha256Hex(stray.data(), stray.size());
    ASSERT_TRUE(folder.Write(keptHash, kept));
    ASSERT_TRUE(folder.Write(strayHash, stray));
    std::vector<uint8_t> damaged = CanvasPng(3);
    ASSERT_TRUE(folder.Write(std::string(64, 'b'), damaged));  // bytes that do not match their name

    server::ImageStore images(server::MakePostgresImageTable(conninfo));
    auto table = server::MakePostgresImageTable(conninfo);
    EXPECT_EQ(server::CopyMissingImages(folder, *table), 2);
    EXPECT_EQ(server::CopyMissingImages(folder, *table), 0) << "copied once";
    EXPECT_TRUE(images.Has(keptHash));
    EXPECT_FALSE(images.Has(std::string(64, 'b')));
    EXPECT_EQ(images.Get(keptHash), kept);

    // A young unnamed image may be another process's upload in flight: spared.
    EXPECT_EQ(images.SweepLeftovers({keptHash}, 60'000).orphans, 0);
    EXPECT_EQ(images.SweepLeftovers({keptHash}, -1000).orphans, 1);
    EXPECT_TRUE(images.Has(keptHash));
    EXPECT_FALSE(images.Has(strayHash));
    EXPECT_TRUE(images.RemoveUnreferenced(keptHash, [](const std::string&) { return false; }));
    EXPECT_FALSE(images.Get(keptHash));
}

const std::string SERVER = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-server";

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = WEXITSTATUS(pclose(pipe));
    return out;
}

TEST(ServerProgramTest, WithPostgresTheFoldersImagesAndSeededOnesLandInTheTable) {
    ASSERT_EQ(access(SERVER.c_str(), X_OK), 0) << SERVER << " is not built";
    TestPostgres* pg = TestPostgres::Get();
    if (!pg) GTEST_SKIP() << TestPostgres::Reason();
    std::string conninfo = pg->NewDatabase();
    TempDir dir;
    std::vector<uint8_t> old = CanvasPng(21);
    std::string oldHash = server::Sha256Hex(old.data(), old.size());
    ASSERT_TRUE(server::ImageFolder(dir.Path() + "/data").Write(oldHash, old));
    int status = 0;
    std::string out = RunCommand(SERVER + " --data " + dir.Path() + "/data --postgres '" + conninfo + "' seed 2", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("copied 1 images"), std::string::npos) << out;
    auto table = server::MakePostgresImageTable(conninfo);
    EXPECT_TRUE(table->Contains(oldHash));
    auto store = server::MakePostgresStorage(conninfo, TestUserIdKey());
    auto named = store->ReferencedImages();
    EXPECT_GE(named.size(), 2u);
    for (const std::string& hash : named) EXPECT_TRUE(table->Contains(hash)) << hash;
}

TEST(ServerProgramTest, RefusesToStartWithoutItsRedisOrWithABadProxy) {
    ASSERT_EQ(access(SERVER.c_str(), X_OK), 0) << SERVER << " is not built";
    TempDir dir;
    std::string base = SERVER + " --data " + dir.Path() + "/data --listen 127.0.0.1:0 ";
    int closed = testsupport::FreeLoopbackPort();
    struct Case {
        std::string flags;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"--redis 127.0.0.1:" + std::to_string(closed), 1, "cannot reach Redis"},
        {"--redis nowhere", 2, "--redis wants HOST:PORT"},
        {"--trusted-proxy 127.0.0.1 --trusted-proxy 10.0.0.0/40", 2, "--trusted-proxy wants"},
    };
    for (const Case& c : cases) {
        int status = 0;
        std::string out = RunCommand(base + c.flags, &status);
        EXPECT_EQ(status, c.status) << c.flags << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.flags << "\n" << out;
    }
}

// The server program on a free port with `flags`; its pid, or -1 when it did not start.
pid_t StartProgram(const std::string& dataDir, const std::vector<std::string>& flags, int& port) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = testsupport::FreeLoopbackPort();
        std::vector<std::string> argv = {SERVER, "--data", dataDir, "--listen", "127.0.0.1:" + std::to_string(port),
                                         "--quiet", "--threads", "2", "--handler-threads", "2"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t child = fork();
        if (child == 0) {
            execv(args[0], args.data());
            _exit(127);
        }
        for (int i = 0; i < 500; ++i) {
            if (HttpRequest(static_cast<uint16_t>(port), "GET", "/").status == 200) return child;
            if (waitpid(child, nullptr, WNOHANG) == child) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return -1;
}

void StopProgram(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

TEST(ServerProgramTest, TwoProgramsOnOneDatabaseAndOneRedisServeOneMuseum) {
    ASSERT_EQ(access(SERVER.c_str(), X_OK), 0) << SERVER << " is not built";
    TestPostgres* pg = TestPostgres::Get();
    if (!pg) GTEST_SKIP() << TestPostgres::Reason();
    TestRedis redis;
    if (!redis.Running()) GTEST_SKIP() << redis.Reason();
    TempDir dir;
    std::vector<std::string> flags = {"--postgres", pg->NewDatabase(), "--redis",
                                      "127.0.0.1:" + std::to_string(redis.Address().port), "--user-id-key-file",
                                      dir.Path() + "/user-id-key"};
    int portA = 0, portB = 0;
    pid_t a = StartProgram(dir.Path() + "/a", flags, portA);
    pid_t b = StartProgram(dir.Path() + "/b", flags, portB);
    struct Stop {
        pid_t a, b;
        ~Stop() {
            StopProgram(a);
            StopProgram(b);
        }
    } stop{a, b};
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    GameClient ann(static_cast<uint16_t>(portA)), bob(static_cast<uint16_t>(portB));
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-ann").status, 200);
    std::mt19937 rng(31);
    std::string id = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.PostPng("upload/1/" + id, AsString(CanvasPng(31))).status, 200);
    auto piece = protocol::ParseFileData(bob.Get("piece/id/" + id).body);
    ASSERT_TRUE(piece);
    HttpReply image = HttpRequest(static_cast<uint16_t>(portB), "GET", PathOfUrl(piece->path));
    ASSERT_EQ(image.status, 200);
    EXPECT_EQ("/images/" + server::Sha256Hex(image.body.data(), image.body.size()) + ".png", PathOfUrl(piece->path));

    auto report = [](GameClient& client, const std::string& name) {
        protocol::PlayerPosInfo info;
        info.username = name;
        info.locationId = "MainScene";
        auto result = protocol::ParsePlayerPosResult(client.PostJson("playerposition/update", protocol::ToJsonText(info)).body);
        std::vector<std::string> names;
        if (result) {
            for (const auto& p : result->playerPositions) names.push_back(p.username);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(report(ann, "ann"), std::vector<std::string>{"ann"});
    EXPECT_EQ(report(bob, "bob"), (std::vector<std::string>{"ann", "bob"}));
}

class SharedRedisTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!redis.Running()) GTEST_SKIP() << redis.Reason();
    }
    // A server process over `store`, its state in the test's Redis.
    std::unique_ptr<server::GameServer> Process(server::Storage& store, const std::string& dataDir,
                                                server::ServerConfig config = FastConfig()) {
        server::SharedState shared;
        server::UseRedis(shared, redis.Address(), 2000, "t:");
        positions.push_back(shared.positions);
        return std::make_unique<server::GameServer>(store, dataDir, config, [this] { return now.load(); },
                                                    std::move(shared));
    }
    // Every process's poses written and its places read again, as the
    // processes' own flushes do within a few tens of milliseconds.
    void FlushPoses() {
        for (auto& p : positions) dynamic_cast<server::RedisBatchedPositions&>(*p).Flush();
    }
    std::vector<std::shared_ptr<server::SharedPositions>> positions;
    TestRedis redis;
    TempDir dir;
    std::atomic<int64_t> now{1'800'000'000'000};
};

// A process answers reports from its copy of a place until the copy is a
// refresh old; what another process wrote by then is in the next copy.
constexpr int64_t POSE_REFRESH_MS = server::PoseBatching{}.refreshMs;

TEST_F(SharedRedisTest, TwoProcessesSeeEachOthersPlayersWithinARefreshAndForgetSilentOnes) {
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    auto a = Process(*store, dir.Path());
    auto b = Process(*store, dir.Path());
    Player ann(*a, "10.0.0.1", 1), bob(*b, "10.0.0.2", 2), cat(*b, "10.0.0.3", 3);
    EXPECT_EQ(ann.ReportAndSee("ann", "MainScene").second, std::vector<std::string>{"ann"});
    EXPECT_EQ(bob.ReportAndSee("bob", "MainScene").second, (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(cat.ReportAndSee("cat", "Museum").second, std::vector<std::string>{"cat"});
    now += 3000;
    EXPECT_EQ(ann.ReportAndSee("ann", "MainScene").second, (std::vector<std::string>{"ann", "bob"}));
    // Bob moves: he is in one room only, as soon as the other process reads the room again.
    EXPECT_EQ(bob.ReportAndSee("bob", "Museum").second, (std::vector<std::string>{"bob", "cat"}));
    EXPECT_EQ(ann.ReportAndSee("ann", "MainScene").second, (std::vector<std::string>{"ann", "bob"}))
        << "answered from the copy read a moment ago";
    FlushPoses();
    now += POSE_REFRESH_MS;
    EXPECT_EQ(ann.ReportAndSee("ann", "MainScene").second, std::vector<std::string>{"ann"});
    // Cat has been silent for longer than the server remembers: the next
    // write forgets her, and the next read shows it.
    now += FastConfig().positionForgetMs - 2000;
    bob.Report("bob", "Museum");
    FlushPoses();
    EXPECT_EQ(bob.ReportAndSee("bob", "Museum").second, std::vector<std::string>{"bob"});
    // Gone from the whole table, not only from the list of its location.
    auto direct = server::ConnectRedis(redis.Address());
    EXPECT_EQ(direct->Command({"HLEN", "t:pos:place"}).integer, 2);
    EXPECT_EQ(direct->Command({"ZCARD", "t:pos:at"}).integer, 2);
    EXPECT_EQ(direct->Command({"HLEN", "t:pos:poses:Museum"}).integer, 1);
}

TEST_F(SharedRedisTest, ThirtyPlayersOverTwoProcessesKeepTheAllowancesOfOne) {
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    auto a = Process(*store, dir.Path(), ProductionLimits());
    auto b = Process(*store, dir.Path(), ProductionLimits());
    PlayAMinuteThenFlood({a.get(), b.get()}, now);
}

// Requests of two processes taking from one bucket at once, many of them in
// each call to Redis: exactly the allowance is given, each request's later
// bucket is taken only when its first gave a token, and a refusal says when
// to come back.
TEST_F(SharedRedisTest, RequestsTakingTogetherOnTwoProcessesGetExactlyOneAllowance) {
    server::RedisBuckets onA(server::ConnectRedis(redis.Address()), "g:rl:");
    server::RedisBuckets onB(server::ConnectRedis(redis.Address()), "g:rl:");
    const server::RateLimit hundred{0.0, 100}, roomy{1e6, 1e6};
    const int64_t at = now.load();
    std::atomic<int> granted{0}, refusedWithWait{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            server::RedisBuckets& process = t % 2 ? onA : onB;
            for (int i = 0; i < 20; ++i) {
                int wait = 0;
                if (process.TakeInOrder({{"shared", hundred}, {"after", roomy}}, at, &wait)) {
                    ++granted;
                } else if (wait == 60) {
                    ++refusedWithWait;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(granted.load(), 100);
    EXPECT_EQ(refusedWithWait.load(), 16 * 20 - 100);
    auto direct = server::ConnectRedis(redis.Address());
    EXPECT_EQ(std::stod(direct->Command({"HGET", "g:rl:after", "t"}).text), 1e6 - 100);
}

// Counts the round trips to Redis: a command, or commands sent together.
class CountingRedis final : public server::RedisClient {
public:
    explicit CountingRedis(std::shared_ptr<server::RedisClient> inner) : inner(std::move(inner)) {}
    server::RedisReply Command(const std::vector<std::string>& args) override {
        ++count;
        return inner->Command(args);
    }
    std::vector<server::RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands) override {
        ++count;
        return inner->Pipeline(commands);
    }
    std::shared_ptr<server::RedisClient> inner;
    std::atomic<int> count{0};
};

TEST_F(SharedRedisTest, AReportOfASessionHeldHereIsOneRoundTripAndSurvivesLostScriptsAndSessions) {
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    auto counting = std::make_shared<CountingRedis>(server::ConnectRedis(redis.Address()));
    server::SharedState shared;
    // No flushes of its own, so that every round trip counted is one a report made.
    server::UseRedis(shared, counting, "t:", server::PoseBatching{3600000, POSE_REFRESH_MS});
    auto poses = shared.positions;
    server::GameServer app(*store, dir.Path(), ProductionLimits(), [this] { return now.load(); }, std::move(shared));
    Player ann(app, "10.0.0.1", 1), bob(app, "10.0.0.2", 2);
    ASSERT_EQ(ann.Report("ann"), 200);
    ASSERT_EQ(bob.Report("bob"), 200);
    ASSERT_EQ(ann.Report("ann"), 200);  // the session read back from the shared cache, and kept here
    auto direct = server::ConnectRedis(redis.Address());
    struct Step {
        const char* what;
        int64_t laterMs;
        std::vector<std::string> before;  // a command sent first, straight to Redis
        int roundTrips;
    };
    const Step steps[] = {
        {"the session and the place held here: both allowances in one script", 0, {}, 1},
        {"the copy of the place a refresh old, and the list of session changes due", POSE_REFRESH_MS, {}, 3},
        {"both held again", 0, {}, 1},
        {"the scripts lost (a Redis restart): loaded again", 0, {"SCRIPT", "FLUSH"}, 3},
        {"the scripts loaded again", 0, {}, 1},
        {"the session gone from the shared cache: the copy here stands",
         0,
         {"DEL", "t:session:" + server::HashToken(ann.token)},
         1},
    };
    for (const Step& step : steps) {
        if (!step.before.empty()) direct->Command(step.before);
        now += step.laterMs;
        counting->count = 0;
        auto [status, names] = ann.ReportAndSee("ann", "MainScene");
        EXPECT_EQ(status, 200) << step.what;
        EXPECT_EQ(names, (std::vector<std::string>{"ann", "bob"})) << step.what;
        EXPECT_EQ(counting->count.load(), step.roundTrips) << step.what;
    }
    // The reply is the one the handler writes, to the byte, for poses that
    // are no round numbers and names that need escapes.
    protocol::PlayerPosInfo odd;
    odd.username = "Zo\u00eb \"the\" \\ painter\t\u2603";
    odd.locationId = "MainScene";
    odd.position = {0.1f, -1.0e-7f, 123456.789f};
    odd.rotation = {359.99f, 1.0f / 3.0f, -0.0f};
    for (Player* who : {&bob, &ann}) {
        auto reply = who->Call("POST", "playerposition/update", protocol::ToJsonText(odd));
        ASSERT_EQ(reply.status, 200) << reply.body;
        auto parsed = protocol::ParsePlayerPosResult(reply.body);
        ASSERT_TRUE(parsed) << reply.body;
        EXPECT_EQ(reply.body, protocol::ToJsonText(*parsed));
        odd.username += "2";
    }
    // A body the handler refuses still costs the allowances first, and nothing is recorded.
    counting->count = 0;
    auto bad = ann.Call("POST", "playerposition/update", "{\"username\": \"\"}");
    EXPECT_EQ(bad.status, 400) << bad.body;
    EXPECT_EQ(counting->count.load(), 1);
    // The next write carries what was reported meanwhile.
    dynamic_cast<server::RedisBatchedPositions&>(*poses).Flush();
    EXPECT_EQ(direct->Command({"HLEN", "t:pos:place"}).integer, 4);
    EXPECT_EQ(direct->Command({"HLEN", "t:pos:poses:MainScene"}).integer, 4);
}

// Poses reach Redis within a flush and other processes' copies within a
// refresh, with the clock running as it does in production; a crowd's
// reports cost a few round trips per flush, not one each.
TEST_F(SharedRedisTest, APoseReachesAnotherProcessWithinAFlushAndARefreshAndACrowdCostsFewRoundTrips) {
    auto counting = std::make_shared<CountingRedis>(server::ConnectRedis(redis.Address()));
    server::RedisBatchedPositions onA(counting, "b:"), onB(counting, "b:");
    auto info = [](const std::string& user, const std::string& place) {
        protocol::PlayerPosInfo i;
        i.username = user;
        i.locationId = place;
        return i;
    };
    auto names = [](const std::vector<protocol::PlayerPosInfo>& here) {
        std::vector<std::string> out;
        for (const auto& p : here) out.push_back(p.username);
        std::sort(out.begin(), out.end());
        return out;
    };
    const int64_t forget = 10000;
    const auto clock = [] { return server::GameServer::SystemNowMs(); };
    EXPECT_EQ(names(onB.Report(info("bob", "Hall"), clock(), forget)), std::vector<std::string>{"bob"});
    EXPECT_EQ(names(onA.Report(info("ann", "Hall"), clock(), forget)), (std::vector<std::string>{"ann", "bob"}));
    // Ann moves; Bob's process learns it without being asked.
    onA.Report(info("ann", "Garden"), clock(), forget);
    const int64_t moved = clock();
    std::vector<std::string> seen;
    while (clock() - moved < 10000) {
        seen = names(onB.Report(info("bob", "Hall"), clock(), forget));
        if (seen == std::vector<std::string>{"bob"}) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(seen, std::vector<std::string>{"bob"}) << "ann still in the hall after 10 s";

    // Two hundred players report at once through A: their poses are written
    // together, and all of them are in the next copy B reads.
    const int64_t at = clock();
    counting->count = 0;
    for (int i = 0; i < 200; ++i) onA.Report(info("p" + std::to_string(i), "Crowd"), at, forget);
    EXPECT_LT(counting->count.load(), 40) << "round trips for 200 reports";
    size_t most = 0;
    while (clock() - at < 10000 && most < 200) {
        most = onB.Report(info("watcher", "Crowd"), clock(), forget).size() - 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(most, 200u);
}

// The one-step report straight on the table: a report whose session does not
// pass takes and writes nothing; one a bucket refuses leaves later buckets
// untouched; one that passes sees its whole location, however many are there.
TEST_F(SharedRedisTest, AGuardedReportChecksItsSessionAndItsBucketsBeforeItCounts) {
    auto client = std::shared_ptr<server::RedisClient>(server::ConnectRedis(redis.Address()));
    server::RedisSessions sessions(client, "g:");
    server::RedisPositions positions(client, "g:", sessions.KeyPrefix(), "g:rl:");
    const int64_t at = now.load();
    const server::SessionRow row{"hash1", "game-1", 42, at + 60000, at - 1000, "", ""};
    auto reportOf = [](const std::string& user) {
        protocol::PlayerPosInfo info;
        info.username = user;
        info.locationId = "Hall";
        return info;
    };
    const server::RateLimit roomy{100, 100};
    server::ReportGuard good{"hash1", "game-1", "42", {{"first", roomy}, {"second", roomy}}};

    struct Case {
        const char* what;
        std::optional<server::SessionRow> stored;
        server::ReportGuard guard;
        bool sessionBack;
    };
    server::SessionRow ended = row;
    ended.validUntil = at;
    server::ReportGuard otherGame = good, otherNumber = good;
    otherGame.gameId = "game-2";
    otherNumber.numberText = "43";
    const Case refused[] = {
        {"no session", std::nullopt, good, false},
        {"another game's token", row, otherGame, true},
        {"an older issue of the token", row, otherNumber, true},
        {"an ended session", ended, good, true},
    };
    for (const Case& c : refused) {
        client->Command({"FLUSHALL"});
        if (c.stored) sessions.Put(*c.stored, 60000);
        auto step = positions.ReportGuarded(c.guard, reportOf("ann"), at, 10000);
        ASSERT_TRUE(step) << c.what;
        EXPECT_FALSE(step->passed) << c.what;
        EXPECT_FALSE(step->allowed) << c.what;
        EXPECT_EQ(step->session.has_value(), c.sessionBack) << c.what;
        if (c.sessionBack) {
            EXPECT_EQ(step->session->validUntil, c.stored->validUntil) << c.what;
        }
        EXPECT_EQ(client->Command({"EXISTS", "g:pos:place", "g:rl:first", "g:rl:second"}).integer, 0) << c.what;
    }

    client->Command({"FLUSHALL"});
    sessions.Put(row, 60000);
    // Six hundred players in the hall already: more than one read's worth.
    for (int i = 0; i < 600; ++i) positions.Report(reportOf("p" + std::to_string(i)), at, 10000);
    auto step = positions.ReportGuarded(good, reportOf("ann"), at, 10000);
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->passed && step->allowed);
    ASSERT_TRUE(step->session);
    EXPECT_EQ(step->session->number, 42);
    EXPECT_EQ(step->hereJson.size(), 601u);
    // All but ann fall silent, and are swept from the whole table by her next report.
    step = positions.ReportGuarded(good, reportOf("ann"), at + 10001, 10000);
    ASSERT_TRUE(step && step->allowed);
    ASSERT_EQ(step->hereJson.size(), 1u);
    EXPECT_EQ(step->hereJson[0], protocol::ToJsonText(reportOf("ann")));
    EXPECT_EQ(client->Command({"ZCARD", "g:pos:at"}).integer, 1);
    EXPECT_EQ(client->Command({"HLEN", "g:pos:place"}).integer, 1);
    EXPECT_EQ(client->Command({"HLEN", "g:pos:poses:Hall"}).integer, 1);

    // A first bucket of two tokens: the third report is refused until one is back,
    // and the second bucket gave only the two tokens the first let through.
    server::ReportGuard tight{"hash1", "game-1", "42", {{"tight", {0.5, 2}}, {"after", {100, 100}}}};
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(positions.ReportGuarded(tight, reportOf("ann"), at, 10000)->allowed);
    auto third = positions.ReportGuarded(tight, reportOf("ann"), at, 10000);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->passed);
    EXPECT_FALSE(third->allowed);
    EXPECT_EQ(third->retryAfterSeconds, 2);
    EXPECT_EQ(std::stod(client->Command({"HGET", "g:rl:after", "t"}).text), 98.0);
    EXPECT_TRUE(positions.ReportGuarded(tight, reportOf("ann"), at + 2000, 10000)->allowed);
}

TEST_F(SharedRedisTest, TwoProcessesShareOneAllowanceAndOneMemoryOfVotes) {
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    server::ServerConfig config = FastConfig();
    config.tokensPerAddress = {0.001, 3};
    auto a = Process(*store, dir.Path(), config);
    auto b = Process(*store, dir.Path(), config);
    Player onA(*a, "10.0.0.9", 1), onB(*b, "10.0.0.9", 2), thirdOnA(*a, "10.0.0.9", 3), fourthOnB(*b, "10.0.0.9", 4);
    EXPECT_EQ(onA.FetchToken(), 200);
    EXPECT_EQ(onB.FetchToken(), 200);
    EXPECT_EQ(thirdOnA.FetchToken(), 200);
    EXPECT_EQ(fourthOnB.FetchToken(), 429) << "the fourth exchange from one address, wherever it lands";
    Player elsewhere(*b, "10.0.0.10", 5);
    EXPECT_EQ(elsewhere.FetchToken(), 200);

    std::string id = UploadStep1(onA, 4);
    EXPECT_EQ(onA.Call("GET", "likes/like/" + id).body, "true");
    // The same voter (an anonymous one: counted by address) through the other process.
    EXPECT_FALSE(b->AnswerAtOnce(onB.Request("GET", "likes/like/" + id))) << "B has not seen it yet";
    EXPECT_EQ(onB.Call("GET", "likes/like/" + id).body, "false");
    auto remembered = b->AnswerAtOnce(onB.Request("GET", "likes/like/" + id));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->body, "false");
    EXPECT_EQ(store->GetPainting(id)->likes, 1);
}

TEST_F(SharedRedisTest, ALogoutThroughOneProcessEndsTheTokenOnEveryOtherWithinATenthOfASecond) {
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    auto a = Process(*store, dir.Path());
    auto b = Process(*store, dir.Path());
    Player onA(*a, "10.0.0.1", 1);
    auto signUp = onA.Call("POST", "users/signup", "username=ann&email=ann%40example.org&password=password-ann");
    ASSERT_EQ(signUp.status, 200) << signUp.body;
    onA.userId = protocol::ParseUserRecord(signUp.body)->id;
    // The same client, its next requests landing on the other process.
    Player sameOnB(*b, onA.address, 1);
    sameOnB.token = onA.token;
    sameOnB.number = onA.number;
    sameOnB.userId = onA.userId;
    ASSERT_EQ(sameOnB.Call("GET", "users/checkedfeed/" + onA.userId).status, 200);
    ASSERT_EQ(sameOnB.Call("GET", "get/top/0").status, 200);
    ASSERT_EQ(sameOnB.Call("GET", "get/top/0").status, 200);  // now a cached list for a cached session

    ASSERT_EQ(onA.Call("POST", "users/logout").status, 200);
    // B reads the list of changed sessions a tenth of a second after its last
    // read at most, and then no longer believes its copy of the session.
    now += 100;
    EXPECT_FALSE(b->AnswerAtOnce(sameOnB.Request("GET", "get/top/0")));
    EXPECT_EQ(sameOnB.Call("GET", "get/top/0").status, 401);
    EXPECT_EQ(sameOnB.Call("GET", "users/checkedfeed/" + onA.userId).status, 401);
    EXPECT_EQ(onA.Call("GET", "get/top/0").status, 401);
}

// Each process's copies of sessions: believed until a change anywhere is
// listed, and all dropped when the list may have lost changes (trimmed, or a
// Redis that started again).
TEST_F(SharedRedisTest, SessionCopiesGoWhenAChangeIsListedAndAllGoWhenChangesMayBeLost) {
    auto client = std::shared_ptr<server::RedisClient>(server::ConnectRedis(redis.Address()));
    auto shared = std::make_shared<server::RedisSessions>(client, "c:");
    server::SessionCache onA(60000, shared, 100), onB(60000, shared, 100);
    const int64_t at = now.load();
    server::SessionRow row{"hash1", "game-id", 42, at + 3'600'000, at, "", ""};
    server::SessionRow other{"hash2", "game-id", 7, at + 3'600'000, at, "", ""};
    onA.Changed(row, at);
    onA.Changed(other, at);
    ASSERT_TRUE(onB.Get("hash1", at));
    ASSERT_TRUE(onB.Get("hash2", at));
    // Held here: the shared row going (expiry) does not matter until the copy's own lifetime ends.
    client->Command({"DEL", "c:session:hash1", "c:session:hash2"});
    EXPECT_TRUE(onB.Get("hash1", at + 150));
    EXPECT_FALSE(onB.Get("hash1", at + 60'200)) << "kept past the cache's lifetime";
    onA.Changed(row, at);
    ASSERT_TRUE(onB.Get("hash1", at + 60'300));

    server::SessionRow ended = row;
    ended.validUntil = at;
    onA.Changed(ended, at + 60'300);
    auto later = onB.Get("hash1", at + 60'400);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->validUntil, at) << "the logout listed, the copy dropped";

    // A change that never made the list, after the list itself was lost.
    onA.Changed(other, at + 60'400);
    ASSERT_EQ(onB.Get("hash2", at + 60'500).value_or(server::SessionRow{}).number, 7);
    client->Command({"DEL", shared->ChangesKey()});
    server::SessionRow bound = other;
    bound.userId = "17";
    client->Command({"SET", "c:session:hash2", server::RedisSessions::Encode(bound)});
    // A new list, its ids (Redis's clock) later than everything B has read.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    onA.Changed(row, at + 60'500);
    auto back = onB.Get("hash2", at + 60'600);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId, "17");
}

TEST_F(SharedRedisTest, ASessionReadFromTheStoreNeverOverwritesAChangeMadeMeanwhile) {
    auto redisClient = std::shared_ptr<server::RedisClient>(server::ConnectRedis(redis.Address()));
    server::RedisSessions shared(redisClient, "t:");
    server::SessionRow read{"hash1", "game-id", 42, 1'900'000'000'000, 1'800'000'000'000, "", ""};
    server::SessionRow ended = read;
    ended.validUntil = 0;
    // A process read the row from the store just before another ended it.
    shared.Put(ended, 5000);
    shared.Fill(read, 5000);
    ASSERT_TRUE(shared.Get("hash1"));
    EXPECT_EQ(shared.Get("hash1")->validUntil, 0);
    // A change does overwrite, and every field comes back as it went in.
    server::SessionRow bound = read;
    bound.userId = "17";
    bound.userIdHash = "abcdef";
    shared.Put(bound, 5000);
    auto back = shared.Get("hash1");
    ASSERT_TRUE(back);
    EXPECT_EQ(server::RedisSessions::Encode(*back), server::RedisSessions::Encode(bound));
    EXPECT_EQ(back->userId, "17");
    EXPECT_EQ(back->number, 42);
    EXPECT_FALSE(shared.Get("hash2"));
    // Not a row: too few fields, a number that is none, text after the last field.
    const std::string sep(1, '\x1f');
    for (const std::string& bad : {std::string(), "a" + sep + "b" + sep,
                                    "h" + sep + "g" + sep + "x" + sep + "1" + sep + "2" + sep + sep + sep,
                                    server::RedisSessions::Encode(read) + "tail"})
        EXPECT_FALSE(server::RedisSessions::Decode(bad)) << bad;
}

TEST_F(SharedRedisTest, ALostRedisFailsRequestsUntilItIsBackThenTheyGoOn) {
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    auto app = Process(*store, dir.Path());
    Player ann(*app, "10.0.0.1", 1);
    ASSERT_EQ(ann.Report("ann"), 200);
    redis.Stop();
    EXPECT_EQ(ann.Report("ann"), 500);
    ASSERT_TRUE(redis.Start()) << redis.Reason();
    EXPECT_EQ(ann.Report("ann"), 200);

    redis.Stop();
    try {
        server::ConnectRedis(redis.Address(), 500);
        ADD_FAILURE() << "connected to a stopped Redis";
    } catch (const server::RedisError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot reach Redis"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::to_string(redis.Address().port)), std::string::npos) << e.what();
    }
    for (const char* bad : {"", "host", "host:", ":6379", "host:0", "host:70000", "::1:6379", "host:12x"})
        EXPECT_FALSE(server::ParseRedisAddress(bad)) << bad;
    auto v6 = server::ParseRedisAddress("[::1]:6380");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 6380);
}

}  // namespace
