// The server's security rules, each with a test that fails without the rule.
// Most run GameServer::Handle directly (no sockets) with an injected clock.
#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/image/png_codec.h"
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"
#include "server/handlers.h"
#include "server/passwords.h"
#include "server/sqlite/sqlite_storage.h"
#include "server/user_identity.h"
#include "server_test_support.h"
#include "tests/support/png_memory_writer.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// `text` is `digits` lower-case hex digits followed by `suffix`.
bool IsHexName(const std::string& text, size_t digits, const std::string& suffix = "") {
    if (text.size() != digits + suffix.size() || text.compare(digits, suffix.size(), suffix) != 0) return false;
    for (size_t i = 0; i < digits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || std::isupper(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A client that calls the request handling in-process.
class DirectClient {
public:
    DirectClient(server::GameServer& app, std::string address = "10.0.0.1") : app(app), address(std::move(address)) {
        static std::mt19937 rng(77);
        gameId = protocol::MakeGameId(rng);
    }

    server::ApiResponse Call(const std::string& method, const std::string& path, const std::string& body = "",
                             bool withParams = true) {
        return app.Handle(Request(method, path, body, withParams));
    }
    // What the connection thread would answer without the handler pool.
    std::optional<server::ApiResponse> AtOnce(const std::string& path) {
        return app.AnswerAtOnce(Request("GET", path, "", true));
    }
    server::ApiRequest Request(const std::string& method, const std::string& path, const std::string& body,
                               bool withParams) {
        if (withParams && token.empty()) FetchToken();
        server::ApiRequest r;
        r.method = method;
        r.path = "/api/" + path;
        if (withParams) {
            r.query = "token=" + protocol::EscapeQueryComponent(protocol::BuildTokenString(gameId, token, number));
            if (!userId.empty()) r.query += "&userId=" + protocol::EscapeQueryComponent(userId);
        }
        r.body = body;
        r.remoteAddress = address;
        return r;
    }
    server::ApiResponse Get(const std::string& path) { return Call("GET", path); }
    server::ApiResponse Form(const std::string& path, const std::string& body) { return Call("POST", path, body); }

    void FetchToken() {
        server::ApiRequest r;
        r.method = "GET";
        r.path = "/api/token";
        r.query = "id=" + gameId;
        r.remoteAddress = address;
        auto reply = app.Handle(r);
        auto decoded = protocol::DecodeTokenReply(reply.body);
        token = decoded.reply.token;
        number = decoded.reply.tsMod + decoded.reply.sTs.value_or(0);
    }

    std::string SignUp(const std::string& name) {
        auto r = Form("users/signup", "username=" + name + "&email=" + name + "%40example.org&password=secret-" + name);
        auto record = protocol::ParseUserRecord(r.body);
        userId = record ? record->id : "";
        return userId;
    }

    server::GameServer& app;
    std::string address;
    std::string gameId, token, userId;
    int64_t number = 0;
};

class SecurityTest : public ::testing::Test {
protected:
    void Make(server::ServerConfig config = FastConfig()) {
        store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
        app = std::make_unique<server::GameServer>(*store, dir.Path(), config, [this] { return now; });
    }
    void SetUp() override { Make(); }

    size_t StoredImageFiles() {
        size_t n = 0;
        for (auto& entry : fs::recursive_directory_iterator(dir.Path() + "/images"))
            if (entry.is_regular_file()) ++n;
        return n;
    }

    TempDir dir;
    int64_t now = 1766430000000;
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<server::GameServer> app;
};

TEST_F(SecurityTest, PasswordsAreArgon2idAtTheRequiredCost) {
    server::ServerConfig production;
    EXPECT_GE(production.passwordMemoryBytes, 19u * 1024 * 1024);
    EXPECT_GE(production.passwordOpsLimit, 2u);
    Make(production);
    DirectClient ann(*app);
    std::string id = ann.SignUp("ann");
    ASSERT_FALSE(id.empty());
    std::string hash = store->FindUserById(id)->passwordHash;
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_NE(hash.find("m=19456,t=2"), std::string::npos) << hash;
    EXPECT_EQ(hash.find("secret-ann"), std::string::npos);
    EXPECT_TRUE(server::VerifyPassword(hash, "secret-ann"));
    EXPECT_FALSE(server::VerifyPassword(hash, "secret-anN"));
}

TEST(UserIdentityTest, TheKeyFileIsMadeOnceForItsOwnerAndADamagedOneIsRefused) {
    TempDir dir;
    const std::string path = dir.Path() + "/key";
    auto made = server::LoadOrCreateUserIdKey(path);
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    auto again = server::LoadOrCreateUserIdKey(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, made->bytes);
    EXPECT_NE(server::UserIdentity(*made).Hash("id"), server::UserIdentity(server::UserIdKey::Random()).Hash("id"));
    for (const char* damaged : {"", "short", "zz"}) {
        std::ofstream(path) << damaged;
        EXPECT_FALSE(server::LoadOrCreateUserIdKey(path)) << damaged;
    }
    EXPECT_EQ(server::DefaultUserIdKeyPath("/srv/data/"), "/srv/data.user-id-key");
}

TEST(UserIdentityTest, ASealedIdOpensOnlyWithItsPasswordAndAWrappedOneOnlyWithItsKey) {
    const std::string id(32, 'e');
    const server::ServerConfig fast = FastConfig();
    auto sealed = server::SealUserId(id, "pass word", fast.passwordOpsLimit, fast.passwordMemoryBytes);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find(id), std::string::npos);
    EXPECT_EQ(server::OpenUserId(*sealed, "pass word"), id);
    EXPECT_FALSE(server::OpenUserId(*sealed, "pass worD"));
    std::string forged = *sealed;
    forged.back() = forged.back() == '0' ? '1' : '0';
    EXPECT_FALSE(server::OpenUserId(forged, "pass word"));
    for (const char* junk : {"", "1$2$8192$00$00", "2$1$8192$00$00"})
        EXPECT_FALSE(server::OpenUserId(junk, "pass word")) << junk;

    server::UserIdentity mine(server::UserIdKey::Random());
    std::string wrapped = mine.Wrap(id);
    EXPECT_EQ(wrapped.find(id), std::string::npos);
    EXPECT_EQ(mine.Unwrap(wrapped), id);
    EXPECT_FALSE(server::UserIdentity(server::UserIdKey::Random()).Unwrap(wrapped));
}

TEST_F(SecurityTest, UnknownEmailAndWrongPasswordGetTheSameReply) {
    DirectClient ann(*app);
    ann.SignUp("ann");
    DirectClient other(*app);
    auto wrong = other.Form("users/login", "email=ann%40example.org&password=guess");
    auto unknown = other.Form("users/login", "email=nobody%40example.org&password=guess");
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.status, unknown.status);
    EXPECT_EQ(wrong.body, unknown.body);
    EXPECT_EQ(wrong.headers, unknown.headers);
}

TEST_F(SecurityTest, FiveFailedLoginsLockTheAccountForTenMinutes) {
    DirectClient ann(*app);
    ann.SignUp("ann");
    DirectClient attacker(*app);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attacker.Form("users/login", "email=ann%40example.org&password=guess" + std::to_string(i)).status,
                  400);
        now += 1000;
    }
    auto locked = attacker.Form("users/login", "email=ann%40example.org&password=secret-ann");
    EXPECT_EQ(locked.status, 429);
    ASSERT_EQ(locked.headers.size(), 1u);
    EXPECT_EQ(locked.headers[0].first, "Retry-After");
    int retry = std::stoi(locked.headers[0].second);
    EXPECT_GT(retry, 0);
    EXPECT_LE(retry, 600);
    // An e-mail without an account locks the same way: no hint about which exist.
    for (int i = 0; i < 5; ++i) attacker.Form("users/login", "email=ghost%40example.org&password=x");
    EXPECT_EQ(attacker.Form("users/login", "email=ghost%40example.org&password=x").status, 429);
    now += retry * 1000LL;
    EXPECT_EQ(attacker.Form("users/login", "email=ann%40example.org&password=secret-ann").status, 200);
}

TEST_F(SecurityTest, UserIdsAreLongSecretsShownOnlyToTheirOwner) {
    DirectClient ann(*app), bob(*app);
    std::string annId = ann.SignUp("ann");
    bob.SignUp("bob");
    EXPECT_TRUE(IsHexName(annId, 32)) << annId;  // 128 random bits
    std::mt19937 rng(1);
    std::string piece = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.Call("POST", "upload/1/" + piece, AsString(CanvasPng(1))).status, 200);
    auto done = bob.Call("POST", "upload/2/" + piece, AsString(CanvasPng(2)));
    ASSERT_EQ(done.status, 200);
    bob.Get("likes/like/" + done.body + "/" + bob.userId);
    DirectClient anon(*app);
    for (const char* path : {"get/files/0", "get/files/5", "get/top/0", "get/hot", "get/topinxdays/7/0"})
        EXPECT_EQ(anon.Get(path).body.find(annId), std::string::npos) << path;
    EXPECT_EQ(anon.Get("piece/id/" + done.body).body.find(annId), std::string::npos);
    EXPECT_EQ(bob.Get("users/byid/" + bob.userId).body.find(annId), std::string::npos);
    server::ApiRequest page{"GET", "/view/" + done.body, "", "", "", "10.0.0.9"};
    EXPECT_EQ(app->Handle(page).body.find(annId), std::string::npos);
    page.path = "/user/ann";
    EXPECT_EQ(app->Handle(page).body.find(annId), std::string::npos);
}

TEST_F(SecurityTest, PathsNamingAnotherUserAre403AndChangeNothing) {
    DirectClient ann(*app), bob(*app);
    ann.SignUp("ann");
    std::string bobId = bob.SignUp("bob");
    std::mt19937 rng(2);
    std::string piece = protocol::MakeFileId(rng);
    ASSERT_EQ(bob.Call("POST", "upload/1/" + piece, AsString(CanvasPng(3))).status, 200);
    ASSERT_EQ(bob.Call("POST", "upload/draft/" + bobId + "/1", AsString(CanvasPng(4))).status, 200);
    auto before = bob.Get("users/byid/" + bobId).body;
    const std::string paths[] = {
        "upload/cleardraft/" + bobId + "/1",           "upload/sendtodraft/" + bobId + "/" + piece + "/2",
        "likes/like/" + piece + "/" + bobId,           "users/removefromuserlikedpieceids/" + bobId + "/" + piece,
        "users/checkedfeed/" + bobId,
    };
    for (const std::string& path : paths) EXPECT_EQ(ann.Get(path).status, 403) << path;
    EXPECT_EQ(ann.Call("POST", "upload/draft/" + bobId + "/1", AsString(CanvasPng(5))).status, 403);
    // Passing another user's id as userId is refused on any path.
    std::string annId = ann.userId;
    ann.userId = bobId;
    EXPECT_EQ(ann.Get("get/files/0").status, 403);
    EXPECT_EQ(ann.Get("piece/deletereferencetouserfrompiece/" + piece).status, 403);
    ann.userId = annId;
    EXPECT_EQ(bob.Get("users/byid/" + bobId).body, before);
    // A session without a user cannot act for an id that does not exist.
    DirectClient fresh(*app);
    fresh.userId = std::string(32, 'f');
    EXPECT_EQ(fresh.Get("get/files/0").status, 403);
}

// PNG files of the wrong kind, written with libpng directly.
std::string WritePng(int width, int height, int colorType, int depth, const char* textChunk = nullptr) {
    std::vector<uint8_t> out;
    png_infop info = nullptr;
    png_structp png = testsupport::NewMemoryPngWriter(out, info);
    png_set_IHDR(png, info, width, height, depth, colorType, 0, 0, 0);
    if (textChunk) {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>(textChunk);
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels * (depth / 8), 0x80);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::string(out.begin(), out.end());
}

std::string HugeClaim() {
    std::string file = "\x89PNG\r\n\x1a\n";
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 24; i >= 0; i -= 8) s.push_back(static_cast<char>(v >> i));
    };
    auto chunk = [&](const char* type, const std::string& data) {
        put32(file, static_cast<uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        file += body;
        put32(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
    };
    std::string ihdr;
    put32(ihdr, 100000);
    put32(ihdr, 100000);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", std::string(900, 'x'));
    chunk("IEND", "");
    return file;
}

TEST_F(SecurityTest, UploadsAreCheckedBeforeAnythingIsStored) {
    DirectClient ann(*app);
    std::string annId = ann.SignUp("ann");
    std::string good = AsString(CanvasPng(6));
    std::string truncated = good.substr(0, good.size() / 2);
    struct Case {
        const char* name;
        std::string body;
        int status;
    } cases[] = {
        {"not a PNG", "GIF89a but not really", 400},
        {"empty", "", 400},
        {"truncated", truncated, 400},
        {"too small", AsString(CanvasPng(7, 256, 256)), 400},
        {"RGB, no alpha", WritePng(512, 512, PNG_COLOR_TYPE_RGB, 8), 400},
        {"16-bit RGBA", WritePng(512, 512, PNG_COLOR_TYPE_RGBA, 16), 400},
        {"huge claim", HugeClaim(), 400},
        {"over 2 MiB", good + std::string(2 * 1024 * 1024, '\0'), 413},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::mt19937 rng(100 + n++);
        std::string id = protocol::MakeFileId(rng);
        EXPECT_EQ(ann.Call("POST", "upload/1/" + id, c.body).status, c.status) << c.name;
        EXPECT_EQ(ann.Call("POST", "upload/draft/" + annId + "/1", c.body).status, c.status) << c.name;
    }
    auto huge = ann.Call("POST", "upload/1/1_1_2", HugeClaim());
    EXPECT_NE(huge.body.find("exceeds user limit"), std::string::npos) << huge.body;
    EXPECT_EQ(store->CountPaintings(), 0);
    EXPECT_TRUE(store->Drafts(annId).empty());
    EXPECT_EQ(StoredImageFiles(), 0u);
    EXPECT_EQ(ann.Call("POST", "upload/1/..%2F..%2Fetc", good).status, 400);
}

TEST_F(SecurityTest, UploadsAreStoredReEncodedUnderTheirHash) {
    DirectClient ann(*app);
    ann.SignUp("ann");
    std::string withText = WritePng(512, 512, PNG_COLOR_TYPE_RGBA, 8, "hidden payload 12345");
    ASSERT_NE(withText.find("hidden payload"), std::string::npos);
    ASSERT_EQ(ann.Call("POST", "upload/1/1_1_2", withText).status, 200);
    for (auto& entry : fs::recursive_directory_iterator(dir.Path() + "/images")) {
        if (!entry.is_regular_file()) continue;
        EXPECT_TRUE(IsHexName(entry.path().filename().string(), 64, ".png")) << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored.find("hidden payload"), std::string::npos);
        auto a = engine::DecodePng(std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
        auto b = engine::DecodePng(std::span(reinterpret_cast<const uint8_t*>(withText.data()), withText.size()));
        ASSERT_TRUE(a.Ok());
        EXPECT_EQ(a.image.rgba, b.image.rgba);
    }
    server::ApiRequest traversal{"GET", "/images/../overpaint.db", "", "", "", "1.2.3.4"};
    EXPECT_EQ(app->Handle(traversal).status, 404);
    traversal.path = "/drafts/../../overpaint.db";
    EXPECT_EQ(app->Handle(traversal).status, 404);
}

TEST_F(SecurityTest, RateLimitsPerTokenPerAddressAndForPositions) {
    server::ServerConfig config = FastConfig();
    config.perToken = {1.0, 5};
    config.perAddress = {10.0, 12};
    config.positionsPerAddress = server::ServerConfig{}.positionsPerAddress;  // production allowance
    Make(config);
    DirectClient a(*app, "10.0.0.1");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Get("collections/weekly").status, 200);
    auto limited = a.Get("collections/weekly");
    EXPECT_EQ(limited.status, 429);
    ASSERT_FALSE(limited.headers.empty());
    EXPECT_EQ(limited.headers[0].first, "Retry-After");
    now += 1000;
    EXPECT_EQ(a.Get("collections/weekly").status, 200);
    // Another client from the same address has its own token allowance but shares the address's.
    DirectClient b(*app, "10.0.0.1");
    int ok = 0;
    for (int i = 0; i < 20; ++i) ok += b.Get("collections/weekly").status == 200;
    EXPECT_LT(ok, 12);
    DirectClient elsewhere(*app, "10.0.0.2");
    EXPECT_EQ(elsewhere.Get("collections/weekly").status, 200);

    // Positions: one report every 0.75 s from each of several players behind one address is normal.
    auto report = [&](int player) {
        protocol::PlayerPosInfo info;
        info.username = "p" + std::to_string(player);
        info.locationId = "MainScene";
        return a.Call("POST", "playerposition/update", protocol::ToJsonText(info), false).status;
    };
    for (int tick = 0; tick < 200; ++tick) {
        for (int player = 0; player < 8; ++player) ASSERT_EQ(report(player), 200) << tick;
        now += 750;
    }
    int refused = 0;
    for (int i = 0; i < 200; ++i) refused += report(0) == 429;  // a flood is not
    EXPECT_GT(refused, 100);
}

TEST_F(SecurityTest, CachedListsAnsweredAtOnceKeepEveryCheck) {
    server::ServerConfig config = FastConfig();
    config.perToken = {0.001, 3};
    Make(config);
    DirectClient ann(*app);
    ann.SignUp("ann");  // one request of the token's three
    DirectClient bob(*app, "10.0.0.2");
    std::string bobId = bob.SignUp("bob");
    auto filled = ann.Get("get/top/0");
    ASSERT_EQ(filled.status, 200);

    // Requests the cache could answer but the full checks refuse are left to the
    // handler pool, which gives the refusal.
    struct Case {
        const char* name;
        void (*spoil)(DirectClient&, const std::string& otherUser);
        int status;
    };
    const Case refused[] = {
        {"no token", [](DirectClient& c, const std::string&) { c.token = "x"; }, 401},
        {"wrong issued number", [](DirectClient& c, const std::string&) { c.number += 1; }, 401},
        {"another user's id", [](DirectClient& c, const std::string& other) { c.userId = other; }, 403},
    };
    for (const Case& c : refused) {
        DirectClient spoiled = ann;
        c.spoil(spoiled, bobId);
        EXPECT_FALSE(spoiled.AtOnce("get/top/0")) << c.name;
        EXPECT_EQ(spoiled.Get("get/top/0").status, c.status) << c.name;
    }
    EXPECT_FALSE(ann.AtOnce("get/top/1")) << "not cached yet";
    EXPECT_FALSE(ann.AtOnce("collections/weekly")) << "not a list";

    // A cache hit counts against the token's allowance like any request.
    DirectClient carol(*app, "10.0.0.3");
    carol.SignUp("carol");
    auto hit = carol.AtOnce("get/top/0");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->status, 200);
    EXPECT_EQ(hit->body, filled.body);
    ASSERT_TRUE(carol.AtOnce("get/top/0"));
    auto limited = carol.AtOnce("get/top/0");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(carol.Get("get/top/0").status, 429);
}

TEST_F(SecurityTest, ConcurrentLikesAndReportsOfOneUserCountOnce) {
    LoopbackServer srv(*store, dir.Path());
    GameClient ann(srv.Port()), bob(srv.Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-ann").status, 200);
    ASSERT_EQ(bob.SignUp("bob", "bob@example.org", "password-bob").status, 200);
    ASSERT_EQ(ann.PostPng("upload/1/1_1_2", AsString(CanvasPng(1))).status, 200);
    std::string done = bob.PostPng("upload/2/1_1_2", AsString(CanvasPng(2))).body;
    std::atomic<int> likes{0}, reports{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            GameClient same(srv.Port());
            same.userId = ann.userId;
            if (same.Get("likes/like/" + done + "/" + ann.userId).body == "true") likes++;
            if (same.Get("likes/dislike/" + done).body == "true") reports++;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(likes.load(), 1);
    EXPECT_EQ(reports.load(), 1);
    auto piece = store->GetPainting(done);
    EXPECT_EQ(piece->likes, 1);
    EXPECT_EQ(piece->reports, 1);
    EXPECT_FALSE(piece->hidden);
}

TEST_F(SecurityTest, LogsNeverShowTokensPasswordsOrUserIds) {
    std::mutex mutex;
    std::vector<std::string> lines;
    server::HttpServer http(*app, "127.0.0.1", 0, 2, [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    http.Start();
    app->SetPublicUrl("http://127.0.0.1:" + std::to_string(http.Port()) + "/");
    GameClient ann(http.Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-very-secret").status, 200);
    ann.PostPng("upload/draft/" + ann.userId + "/1", AsString(CanvasPng(3)));
    ann.Get("users/checkedfeed/" + ann.userId);
    ann.Get("likes/like/1_1_2/" + ann.userId);
    ann.Get("users/byid/" + ann.userId);
    ann.LogIn("ann@example.org", "password-very-secret");
    std::string tokenString = ann.TokenString();
    http.Stop();
    ASSERT_GE(lines.size(), 6u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(ann.userId), std::string::npos) << line;
        EXPECT_EQ(line.find("password-very-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(protocol::EscapeQueryComponent(tokenString)), std::string::npos) << line;
        EXPECT_EQ(line.find("token="), std::string::npos) << line;
    }
    bool sawRedacted = false;
    for (const std::string& line : lines) sawRedacted |= line.find("/api/users/checkedfeed/{user}?[redacted]") != std::string::npos;
    EXPECT_TRUE(sawRedacted);
}

TEST_F(SecurityTest, BodiesOverTheCapAre413OverHttp) {
    LoopbackServer srv(*store, dir.Path());
    GameClient ann(srv.Port());
    HttpReply r = ann.PostPng("upload/1/1_1_2", std::string(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(store->CountPaintings(), 0);
    // Forms and position reports are small; a big one is refused before it is read as a form.
    HttpReply form = ann.PostForm("users/signup", {{"username", "ann"}, {"email", "a@b.c"},
                                                   {"password", std::string(100000, 'p')}});
    EXPECT_EQ(form.status, 413);
    EXPECT_FALSE(store->FindUserByUsername("ann"));
    EXPECT_EQ(ann.PostJson("playerposition/update", std::string(50000, ' ') + "{}").status, 413);
    EXPECT_EQ(server::HtmlEscape("<a href=\"x\">'&"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;");
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

TEST(RateLimiterTest, AnOlderTimeArrivingLateDoesNotDrainTheBucket) {
    server::RateLimiter limiter({1e6, 100});
    ASSERT_TRUE(limiter.Allow("k", 1000));
    // Racing threads: a request stamped a millisecond earlier is handled later.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(limiter.Allow("k", 999)) << i;
    ASSERT_TRUE(limiter.Allow("k", 1000));
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

TEST_F(SecurityTest, MalformedRequestsAre400AndStoreNothing) {
    DirectClient ann(*app);
    std::string annId = ann.SignUp("ann");
    struct Case {
        const char* method;
        std::string path;
        std::string body;
    } cases[] = {
        {"POST", "users/login", "email=%zz&password=x"},
        {"POST", "users/login", "password=only"},
        {"POST", "users/signup", "username=%4"},
        {"GET", "get/files/-1", ""},
        {"GET", "get/files/99999999999", ""},
        {"GET", "get/files/1e3", ""},
        {"GET", "get/topinxdays/0/0", ""},
        {"GET", "get/top/%zz", ""},
        {"POST", "upload/1/not-an-id", AsString(CanvasPng(1))},
        {"POST", "upload/1/1_1_2/%zz", AsString(CanvasPng(1))},
        {"POST", "upload/draft/" + annId + "/x", AsString(CanvasPng(1))},
    };
    for (const Case& c : cases) {
        auto r = ann.Call(c.method, c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.method << " " << c.path;
        EXPECT_FALSE(r.body.empty()) << c.path;
    }
    EXPECT_EQ(store->CountPaintings(), 0);
    EXPECT_TRUE(store->Drafts(annId).empty());
    // Garbage on the socket gets a 400 from the transport, and the server keeps serving.
    LoopbackServer srv(*store, dir.Path());
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), srv.Port()});
    std::string garbage = "NOT HTTP AT ALL\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(garbage));
    std::string reply(64, '\0');
    boost::system::error_code ec;
    size_t n = socket.read_some(boost::asio::buffer(reply), ec);
    EXPECT_EQ(reply.substr(0, std::min<size_t>(n, 12)), "HTTP/1.1 400");
    EXPECT_EQ(HttpRequest(srv.Port(), "GET", "/").status, 200);
    EXPECT_EQ(HttpRequest(srv.Port(), "POST", "/images/" + std::string(64, 'a') + ".png").status, 405);
}

}  // namespace
}  // namespace servertest
