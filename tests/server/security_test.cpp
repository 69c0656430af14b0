// The server's security rules, each with a test that fails without the rule.
// Most run GameServer::Handle directly (no sockets) with an injected clock.
#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/image/png_codec.h"
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"
#include "server/admin_commands.h"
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
    // The length is checked first because compare throws when its start lies past the end of the
    // text. isxdigit also accepts A to F, hence the separate test for upper case below, and the
    // casts are there because a negative char is not a valid argument.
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

    // With withParams false neither token nor user id is sent, as from a caller without a session.
    server::ApiResponse Call(const std::string& method, const std::string& path, const std::string& body = "",
                             bool withParams = true) {
        return app.Handle(Request(method, path, body, withParams));
    }
    // What the connection thread would answer without the handler pool.
    std::optional<server::ApiResponse> AtOnce(const std::string& path) {
        // An empty result means that the request has to go through Handle instead.
        return app.AnswerAtOnce(Request("GET", path, "", true));
    }
    server::ApiRequest Request(const std::string& method, const std::string& path, const std::string& body,
                               bool withParams) {
        // The token is fetched by the first request that needs it, so that call sends two
        // requests. A token that a test has set to something wrong is not empty and is therefore
        // kept.
        if (withParams && token.empty()) FetchToken();
        server::ApiRequest r;
        r.method = method;
        r.path = "/api/" + path;
        if (withParams) {
            // The token string is built from the game id, the token and the issued number; a test
            // that alters the token or the number gets 401. The user id travels beside it and can
            // be changed on its own.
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
        // The number is the sum of two fields of the reply, with a missing sTs taken as 0: tsMod 5
        // and sTs 7 would give 12.
        number = decoded.reply.tsMod + decoded.reply.sTs.value_or(0);
    }

    std::string SignUp(const std::string& name) {
        auto r = Form("users/signup", "username=" + name + "&email=" + name + "%40example.org&password=secret-" + name);
        auto record = protocol::ParseUserRecord(r.body);
        userId = record ? record->id : "";
        return userId;
    }

    // A reference, so a client must not be used after Make or a test has replaced the server it
    // was built with. Copying a client copies its session: both then send the same token.
    server::GameServer& app;
    std::string address;
    std::string gameId, token, userId;
    int64_t number = 0;
};

class SecurityTest : public ::testing::Test {
protected:
    // SetUp calls this with the quick settings. A test that needs others calls it again before
    // making its clients; that opens the same database file with a new server on it.
    void Make(server::ServerConfig config = FastConfig()) {
        store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
        // The clock reads the member each time it is asked, so a test moves the server's time
        // simply by adding to now.
        app = std::make_unique<server::GameServer>(*store, dir.Path(), config, [this] { return now; });
    }
    void SetUp() override { Make(); }

    // Walks subdirectories, since images lie in folders named by the first two digits of their
    // hash. Unlike ImageNames it counts temporary files too, so zero means that nothing at all was
    // written.
    size_t StoredImageFiles() {
        size_t n = 0;
        for (auto& entry : fs::recursive_directory_iterator(dir.Path() + "/images"))
            if (entry.is_regular_file()) ++n;
        return n;
    }

    TempDir dir;
    // Milliseconds. The time stands still unless a test moves it, so no rate allowance refills and
    // no lock runs out by itself in the middle of a test.
    int64_t now = 1766430000000;
    std::unique_ptr<server::Storage> store;
    // Declared after the store because members are destroyed in reverse order: the server holds a
    // reference to the store and has to go first.
    std::unique_ptr<server::GameServer> app;
};

TEST_F(SecurityTest, PasswordsAreArgon2idAtTheRequiredCost) {
    // A default config holds the production values; the other tests mostly use FastConfig, which
    // says nothing about the cost in production.
    server::ServerConfig production;
    EXPECT_GE(production.passwordMemoryBytes, 19u * 1024 * 1024);
    EXPECT_GE(production.passwordOpsLimit, 2u);
    Make(production);
    DirectClient ann(*app);
    std::string id = ann.SignUp("ann");
    ASSERT_FALSE(id.empty());
    std::string hash = store->FindUserById(id)->passwordHash;
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    // The encoded hash gives memory in KiB while the config counts bytes: 19 * 1024 * 1024 bytes
    // are 19456 KiB.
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
    // Masks out the owner's bits; what is left must be empty, so nobody but the owner may read,
    // write or run the file.
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    auto again = server::LoadOrCreateUserIdKey(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, made->bytes);
    // The hash depends on the key, so the same id gives different hashes under two keys. Losing
    // the key would therefore cut the stored hashes off from their ids.
    EXPECT_NE(server::UserIdentity(*made).Hash("id"), server::UserIdentity(server::UserIdKey::Random()).Hash("id"));
    // A damaged file, even an empty one, is an error and not a reason to make a new key, under
    // which the stored hashes would no longer match.
    for (const char* damaged : {"", "short", "zz"}) {
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before it is loaded.
        std::ofstream(path) << damaged;
        EXPECT_FALSE(server::LoadOrCreateUserIdKey(path)) << damaged;
    }
    // The key lies beside the data directory and not inside it, and a slash at the end of the path
    // makes no difference.
    EXPECT_EQ(server::DefaultUserIdKeyPath("/srv/data/"), "/srv/data.user-id-key");
}

TEST(UserIdentityTest, ASealedIdOpensOnlyWithItsPasswordAndAWrappedOneOnlyWithItsKey) {
    const std::string id(32, 'e');
    const server::ServerConfig fast = FastConfig();
    auto sealed = server::SealUserId(id, "pass word", fast.passwordOpsLimit, fast.passwordMemoryBytes);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find(id), std::string::npos);
    // Opening is given no cost settings, so the sealed text itself has to carry what is needed to
    // derive the key again.
    EXPECT_EQ(server::OpenUserId(*sealed, "pass word"), id);
    EXPECT_FALSE(server::OpenUserId(*sealed, "pass worD"));
    std::string forged = *sealed;
    // Picks a last character that surely differs from the present one. A single changed digit must
    // make opening fail and not yield some other id.
    forged.back() = forged.back() == '0' ? '1' : '0';
    EXPECT_FALSE(server::OpenUserId(forged, "pass word"));
    // Malformed text has to come back as no result; an exception would fail the test as well.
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
    // Status, body and headers are compared, since a difference in one of them would tell whether
    // the e-mail has an account.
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
    // The right password this time: the lock is checked whatever the password, so a sixth try gets
    // 429 even when it is correct.
    auto locked = attacker.Form("users/login", "email=ann%40example.org&password=secret-ann");
    EXPECT_EQ(locked.status, 429);
    ASSERT_EQ(locked.headers.size(), 1u);
    EXPECT_EQ(locked.headers[0].first, "Retry-After");
    // Whole seconds, as the header requires. 600 is the full ten minutes.
    int retry = std::stoi(locked.headers[0].second);
    EXPECT_GT(retry, 0);
    EXPECT_LE(retry, 600);
    // An e-mail without an account locks the same way: no hint about which exist.
    for (int i = 0; i < 5; ++i) attacker.Form("users/login", "email=ghost%40example.org&password=x");
    EXPECT_EQ(attacker.Form("users/login", "email=ghost%40example.org&password=x").status, 429);
    // Moves the clock by exactly the time announced. The log-in must then work, so the server may
    // not round the remaining time down.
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
    // Ann's step 1 and Bob's step 2 of the same piece make a painting with two authors; the
    // reply's body is its id.
    auto done = bob.Call("POST", "upload/2/" + piece, AsString(CanvasPng(2)));
    ASSERT_EQ(done.status, 200);
    bob.Get("likes/like/" + done.body + "/" + bob.userId);
    DirectClient anon(*app);
    for (const char* path : {"get/files/0", "get/files/5", "get/top/0", "get/hot", "get/topinxdays/7/0"})
        EXPECT_EQ(anon.Get(path).body.find(annId), std::string::npos) << path;
    EXPECT_EQ(anon.Get("piece/id/" + done.body).body.find(annId), std::string::npos);
    // Bob's record includes the painting he liked, which Ann also worked on; that must not bring
    // her id along.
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
    // Bob's whole record is kept as text and compared after the refused calls, so a change to his
    // drafts, likes or feed would show.
    auto before = bob.Get("users/byid/" + bobId).body;
    const std::string paths[] = {
        "upload/cleardraft/" + bobId + "/1",           "upload/sendtodraft/" + bobId + "/" + piece + "/2",
        "likes/like/" + piece + "/" + bobId,           "users/removefromuserlikedpieceids/" + bobId + "/" + piece,
        "users/checkedfeed/" + bobId,
    };
    for (const std::string& path : paths) EXPECT_EQ(ann.Get(path).status, 403) << path;
    EXPECT_EQ(ann.Call("POST", "upload/draft/" + bobId + "/1", AsString(CanvasPng(5))).status, 403);
    // Another user's id as userId acts for nobody: paths that name no user run as
    // anonymous, and a path naming a user other than userId is refused.
    std::string annId = ann.userId;
    // The token is still Ann's session and only the user id is Bob's, so the server must not take
    // the id alone as proof on a session that belongs to someone else.
    ann.userId = bobId;
    EXPECT_EQ(ann.Get("piece/deletereferencetouserfrompiece/" + piece).status, 403);
    EXPECT_EQ(ann.Get("users/checkedfeed/" + annId).status, 403);
    ann.userId = annId;
    EXPECT_EQ(bob.Get("users/byid/" + bobId).body, before);
    // A session without a user cannot act for an id that does not exist.
    DirectClient fresh(*app);
    // It has the form of a real id but no account behind it.
    fresh.userId = std::string(32, 'f');
    EXPECT_EQ(fresh.Get("users/checkedfeed/" + fresh.userId).status, 403);
    EXPECT_EQ(fresh.Get("likes/like/" + piece + "/" + fresh.userId).status, 403);
}

TEST_F(SecurityTest, UnknownOrForeignUserIdIsAnonymousOnRoutesNamingNoUser) {
    DirectClient ann(*app);
    std::string annId = ann.SignUp("ann");
    DirectClient bob(*app, "10.0.0.2");
    std::string bobId = bob.SignUp("bob");
    std::mt19937 rng(5);
    std::string piece = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.Call("POST", "upload/1/" + piece, AsString(CanvasPng(3))).status, 200);
    const std::string paths[] = {
        "get/files/0", "get/top/0", "get/topinxdays/7/0", "get/hot", "piece/id/" + piece, "collections/weekly",
        "likes/like/" + piece, "likes/dislike/" + piece,
    };
    struct Case {
        const char* name;
        // Held by value: the third case copies Ann's client with her token, so setting another
        // user id on the copy leaves her own client as it was.
        DirectClient client;
        std::string userId;
    } cases[] = {
        {"a login the server does not know", DirectClient(*app, "10.0.0.3"), std::string(32, 'f')},
        {"not a user id at all", DirectClient(*app, "10.0.0.3"), "stale"},
        {"another user's id on a logged-in session", ann, bobId},
    };
    for (Case& c : cases) {
        c.client.userId = c.userId;
        for (const std::string& path : paths) EXPECT_EQ(c.client.Get(path).status, 200) << c.name << ": " << path;
    }
    // What the requests did, they did as anonymous: one like and one report by
    // each of the two addresses, none by ann or bob.
    auto stored = store->GetPainting(piece);
    EXPECT_EQ(stored->likes, 2);
    EXPECT_EQ(stored->anonymousReports, 2);
    EXPECT_EQ(stored->reports, 0);
    // LikedPaintings takes the internal id of the row, not the public id the client knows, so that
    // is looked up first.
    const std::string annKey = store->FindUserById(annId)->id, bobKey = store->FindUserById(bobId)->id;
    EXPECT_TRUE(store->LikedPaintings(annKey, 10).empty());
    EXPECT_TRUE(store->LikedPaintings(bobKey, 10).empty());
    // Sessions are found by the hash of the token. The made-up user id sent with this one must not
    // have been written into it.
    auto session = store->FindSession(server::HashToken(cases[0].client.token));
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->userId.empty());
    // Ann's own id still acts as ann.
    ann.userId = annId;
    // Her copy has already liked this painting anonymously from the same address; the like by her
    // account is a separate one and still counts.
    EXPECT_EQ(ann.Get("likes/like/" + piece).body, "true");
    EXPECT_EQ(store->LikedPaintings(annKey, 10).size(), 1u);
}

// PNG files of the wrong kind, written with libpng directly.
std::string WritePng(int width, int height, int colorType, int depth, const char* textChunk = nullptr) {
    std::vector<uint8_t> out;
    png_infop info = nullptr;
    png_structp png = testsupport::NewMemoryPngWriter(out, info);
    png_set_IHDR(png, info, width, height, depth, colorType, 0, 0, 0);
    if (textChunk) {
        png_text text{};
        // Uncompressed, so the text stands in the file byte for byte and a plain search can find
        // it.
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>(textChunk);
        // Must come before png_write_info, which writes out the text chunk along with the header.
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    // Knows only RGB and RGBA; another colour type would get a row of the wrong length.
    int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
    // Bytes per row are width times channels times bytes per sample: 512 * 4 * 2 = 4096 for 16-bit
    // RGBA. The same grey row is written for the whole height.
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels * (depth / 8), 0x80);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::string(out.begin(), out.end());
}

// A file with correct chunks and checksums whose header claims 100000 by 100000 pixels, about 40
// GB as RGBA, over 900 bytes of data. It has to be refused on the header's word, before memory for
// the pixels is asked for.
std::string HugeClaim() {
    std::string file = "\x89PNG\r\n\x1a\n";
    // PNG stores numbers with the highest byte first: shifts by 24, 16, 8 and 0.
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 24; i >= 0; i -= 8) s.push_back(static_cast<char>(v >> i));
    };
    auto chunk = [&](const char* type, const std::string& data) {
        // The length counts the data alone, while the checksum below covers the type and the data.
        put32(file, static_cast<uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        file += body;
        put32(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
    };
    std::string ihdr;
    put32(ihdr, 100000);
    put32(ihdr, 100000);
    // Depth 8, colour type 6 (RGBA) and three zero bytes for compression, filter and interlace.
    // The length is given because a zero byte would otherwise end the string.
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
    // Six of the bodies are wrong in content and get 400. The one over 2 MiB is a good PNG with
    // zeros after it, so its size alone earns the 413; the empty body counts as bad content.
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
        // A new seed for each case gives a new piece id, so no case depends on what an earlier one
        // did to a piece.
        std::mt19937 rng(100 + n++);
        std::string id = protocol::MakeFileId(rng);
        EXPECT_EQ(ann.Call("POST", "upload/1/" + id, c.body).status, c.status) << c.name;
        EXPECT_EQ(ann.Call("POST", "upload/draft/" + annId + "/1", c.body).status, c.status) << c.name;
    }
    // The text asked for is libpng's own message for dimensions over its limit. It shows that the
    // header was the reason for refusal and not the broken image data behind it.
    auto huge = ann.Call("POST", "upload/1/1_1_2", HugeClaim());
    EXPECT_NE(huge.body.find("exceeds user limit"), std::string::npos) << huge.body;
    EXPECT_EQ(store->CountPaintings(), 0);
    EXPECT_TRUE(store->Drafts(annId).empty());
    EXPECT_EQ(StoredImageFiles(), 0u);
    // Escaped slashes do not split the path, so the id segment decodes to ../../etc, which is
    // refused as an id.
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
        // Decodes both files: the comment must be gone, yet the pixels have to be exactly those
        // that were sent.
        auto a = engine::DecodePng(std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
        auto b = engine::DecodePng(std::span(reinterpret_cast<const uint8_t*>(withText.data()), withText.size()));
        ASSERT_TRUE(a.Ok());
        EXPECT_EQ(a.image.rgba, b.image.rgba);
    }
    // The database file really lies one level above the images folder, so a path that was followed
    // as written would find it.
    server::ApiRequest traversal{"GET", "/images/../overpaint.db", "", "", "", "1.2.3.4"};
    EXPECT_EQ(app->Handle(traversal).status, 404);
    traversal.path = "/drafts/../../overpaint.db";
    EXPECT_EQ(app->Handle(traversal).status, 404);
}

TEST_F(SecurityTest, RateLimitsPerTokenPerAddressAndForPositions) {
    server::ServerConfig config = FastConfig();
    // One request a second with five at once for a token, and ten a second with twelve at once for
    // an address. The clock stands still, so the sixth call below is refused; one second later one
    // more is allowed.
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
    // No allowance comes back during these twenty calls, as the clock does not move.
    for (int i = 0; i < 20; ++i) ok += b.Get("collections/weekly").status == 200;
    EXPECT_LT(ok, 12);
    DirectClient elsewhere(*app, "10.0.0.2");
    EXPECT_EQ(elsewhere.Get("collections/weekly").status, 200);

    // Positions: one report every 0.75 s from each of several players behind one address is normal.
    auto report = [&](int player) {
        protocol::PlayerPosInfo info;
        info.username = "p" + std::to_string(player);
        info.locationId = "MainScene";
        return a.Call("POST", "playerposition/update", protocol::ToJsonText(info)).status;
    };
    // Eight reports each 0.75 s are about 10.7 a second on one token, above both the 1 a second
    // per token and the 10 per address set here. They pass only because positions have an
    // allowance of their own.
    for (int tick = 0; tick < 200; ++tick) {
        for (int player = 0; player < 8; ++player) ASSERT_EQ(report(player), 200) << tick;
        now += 750;
    }
    int refused = 0;
    // Two hundred further reports at a single moment, so nothing refills between them.
    for (int i = 0; i < 200; ++i) refused += report(0) == 429;  // a flood is not
    EXPECT_GT(refused, 100);
}

TEST_F(SecurityTest, CachedListsAnsweredAtOnceKeepEveryCheck) {
    server::ServerConfig config = FastConfig();
    // In practice three requests and no refill: one more would take a thousand seconds.
    config.perToken = {0.001, 3};
    Make(config);
    DirectClient ann(*app);
    ann.SignUp("ann");  // one request of the token's three
    DirectClient bob(*app, "10.0.0.2");
    std::string bobId = bob.SignUp("bob");
    auto filled = ann.Get("get/top/0");
    ASSERT_EQ(filled.status, 200);

    // Requests the cache could answer but the full checks refuse (or answer as
    // anonymous) are left to the handler pool, which gives the answer.
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the other user's id is
        // passed in as an argument.
        void (*spoil)(DirectClient&, const std::string& otherUser);
        int status;
    };
    const Case refused[] = {
        {"no token", [](DirectClient& c, const std::string&) { c.token = "x"; }, 401},
        {"wrong issued number", [](DirectClient& c, const std::string&) { c.number += 1; }, 401},
        {"another user's id", [](DirectClient& c, const std::string& other) { c.userId = other; }, 200},
    };
    // Ann's sign-up and the filling request used two of her three. The last case can answer 200
    // only if the two 401s and the declined AtOnce calls cost her nothing.
    for (const Case& c : refused) {
        // A copy with Ann's session, so spoiling it leaves her own client intact for the next
        // case.
        DirectClient spoiled = ann;
        c.spoil(spoiled, bobId);
        EXPECT_FALSE(spoiled.AtOnce("get/top/0")) << c.name;
        EXPECT_EQ(spoiled.Get("get/top/0").status, c.status) << c.name;
    }
    EXPECT_FALSE(ann.AtOnce("get/top/1")) << "not cached yet";
    EXPECT_FALSE(ann.AtOnce("collections/weekly")) << "not a list";

    // A cache hit counts against the token's allowance like any request.
    DirectClient carol(*app, "10.0.0.3");
    // Carol's sign-up and two cache hits use up her three, so the fourth request is refused,
    // whether it is asked at once or through Handle.
    carol.SignUp("carol");
    auto hit = carol.AtOnce("get/top/0");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->status, 200);
    EXPECT_EQ(hit->body, filled.body);
    ASSERT_TRUE(carol.AtOnce("get/top/0"));
    auto limited = carol.AtOnce("get/top/0");
    // A request over the limit is answered here with 429 and not passed on to the handler pool.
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
    // Sixteen separate sessions all act for Ann at the same time. Only one may be told "true" for
    // the like and one for the report, so the count must go by user and be decided in the database
    // step, not by a check made beforehand.
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            GameClient same(srv.Port());
            same.userId = ann.userId;
            if (same.Get("likes/like/" + done + "/" + ann.userId).body == "true") likes++;
            // This path names no user; the account comes from the user id sent in the query.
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

TEST_F(SecurityTest, FreshAnonymousSessionsFromOneAddressLikeOnce) {
    server::ServerConfig config = FastConfig();
    config.tokensPerAddress = server::ServerConfig{}.tokensPerAddress;  // production allowance
    Make(config);
    // Fresh sessions themselves are not free: one address gets 30 at once, then one a second.
    std::mt19937 rng(9);
    int issued = 0;
    // The clock does not move during the loop, so no further session is earned and the last ten of
    // the forty are refused.
    for (int i = 0; i < 40; ++i) {
        server::ApiRequest r;
        r.method = "GET";
        r.path = "/api/token";
        r.query = "id=" + protocol::MakeGameId(rng);
        r.remoteAddress = "10.9.9.9";
        issued += app->Handle(r).status == 200;
    }
    EXPECT_EQ(issued, 30);

    LoopbackServer srv(*store, dir.Path(), config);
    GameClient ann(srv.Port()), bob(srv.Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-ann").status, 200);
    ASSERT_EQ(bob.SignUp("bob", "bob@example.org", "password-bob").status, 200);
    ASSERT_EQ(ann.PostPng("upload/1/1_1_2", AsString(CanvasPng(1))).status, 200);
    std::string done = bob.PostPng("upload/2/1_1_2", AsString(CanvasPng(2))).body;
    std::atomic<int> likes{0};
    std::vector<std::thread> threads;
    // The sessions differ but all connections come from the loopback address, and the address is
    // what an anonymous like is counted by.
    for (int t = 0; t < 10; ++t) {
        threads.emplace_back([&] {
            GameClient fresh(srv.Port());  // a new game id each
            if (fresh.Get("likes/like/" + done).body == "true") likes++;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(likes.load(), 1);
    EXPECT_EQ(store->GetPainting(done)->likes, 1);

    // One anonymous like per address and painting a day; IPv6 counts by /64.
    DirectClient owner(*app, "10.8.0.1");
    owner.SignUp("cid");
    std::string piece = protocol::MakeFileId(rng);
    ASSERT_EQ(owner.Call("POST", "upload/1/" + piece, AsString(CanvasPng(3))).status, 200);
    struct Case {
        const char* address;
        int64_t laterMs;
        bool counted;
    } cases[] = {
        {"10.0.0.7", 0, true},
        {"10.0.0.7", 0, false},
        {"::ffff:10.0.0.7", 0, false},
        {"10.0.0.8", 0, true},
        {"2001:db8:1:2::1", 0, true},
        {"2001:db8:1:2:ffff::9", 0, false},
        {"2001:db8:1:3::1", 0, true},
        {"10.0.0.7", 24 * 3600 * 1000, true},
        {"10.0.0.7", 0, false},
    };
    int expected = 0;
    for (const Case& c : cases) {
        now += c.laterMs;
        DirectClient voter(*app, c.address);
        EXPECT_EQ(voter.Get("likes/like/" + piece).body, c.counted ? "true" : "false") << c.address;
        expected += c.counted;
    }
    // Five of the nine rows count, so the painting ends with five likes.
    EXPECT_EQ(store->GetPainting(piece)->likes, expected);
}

TEST_F(SecurityTest, OnlyReportsFromAccountsHideAPainting) {
    DirectClient ann(*app);
    ann.SignUp("ann");
    std::mt19937 rng(6);
    std::string piece = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.Call("POST", "upload/1/" + piece, AsString(CanvasPng(3))).status, 200);
    // Runs the same listing as the admin command, which writes JSON to the stream and returns 0 on
    // success. It reads the store anew at each call.
    auto moderation = [&] {
        std::ostringstream out;
        EXPECT_EQ(server::AdminModerationList(*store, out), 0);
        return nlohmann::json::parse(out.str());
    };
    // Four anonymous reports, one more than the three from accounts that hide the painting further
    // down.
    for (const char* address : {"10.1.0.1", "10.1.0.2", "10.1.0.3", "10.1.0.4"}) {
        DirectClient anon(*app, address);
        EXPECT_EQ(anon.Get("likes/dislike/" + piece).body, "true") << address;
    }
    EXPECT_NE(ann.Get("piece/id/" + piece).body, "false");  // still shown
    auto listed = moderation();
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(listed[0]["id"], piece);
    EXPECT_EQ(listed[0]["hidden"], false);
    EXPECT_EQ(listed[0]["accountReports"], 0);
    EXPECT_EQ(listed[0]["anonymousReports"], 4);

    int n = 0;
    for (const char* name : {"bob", "cid", "dee"}) {
        // Each reporter has an address of its own, so the reports differ in both account and
        // address.
        DirectClient reporter(*app, "10.2.0." + std::to_string(++n));
        reporter.SignUp(name);
        EXPECT_EQ(reporter.Get("likes/dislike/" + piece).body, "true") << name;
    }
    // A hidden painting is answered with the body "false", even to the user who painted it.
    EXPECT_EQ(ann.Get("piece/id/" + piece).body, "false");
    listed = moderation();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["hidden"], true);
    EXPECT_EQ(listed[0]["accountReports"], 3);
    EXPECT_EQ(listed[0]["anonymousReports"], 4);
}

TEST_F(SecurityTest, HundredParallelLikesByAccountsCountExactly) {
    DirectClient ann(*app);
    ann.SignUp("ann");
    std::mt19937 rng(8);
    std::string piece = protocol::MakeFileId(rng);
    ASSERT_EQ(ann.Call("POST", "upload/1/" + piece, AsString(CanvasPng(3))).status, 200);
    constexpr int VOTERS = 100;
    std::vector<std::string> ids;
    for (int i = 0; i < VOTERS; ++i) {
        DirectClient voter(*app, "10.4." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1));
        ids.push_back(voter.SignUp("voter" + std::to_string(i)));
        ASSERT_FALSE(ids.back().empty());
    }
    // The accounts were made through the in-process server; this one knows them through the store
    // they share.
    LoopbackServer srv(*store, dir.Path());
    std::atomic<int> counted{0}, anonymous{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < VOTERS; ++t) {
        // t is captured by value because the loop changes it while the threads are running.
        threads.emplace_back([&, t] {
            GameClient voter(srv.Port());
            voter.userId = ids[static_cast<size_t>(t)];
            // Each account likes twice, and only the first may answer "true", so the total is a
            // hundred and not two hundred.
            for (int again = 0; again < 2; ++again)
                counted += voter.Get("likes/like/" + piece + "/" + voter.userId).body == "true";
            GameClient stranger(srv.Port());
            anonymous += stranger.Get("likes/like/" + piece).body == "true";
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counted.load(), VOTERS);
    EXPECT_EQ(anonymous.load(), 1);
    // One like for each account and a single one for the hundred strangers, who share the loopback
    // address: 101.
    EXPECT_EQ(store->GetPainting(piece)->likes, VOTERS + 1);
}

TEST_F(SecurityTest, LogsNeverShowTokensPasswordsOrUserIds) {
    std::mutex mutex;
    std::vector<std::string> lines;
    server::HttpServer http(*app, "127.0.0.1", 0, 2, [&](const std::string& line) {
        // The callback runs on the server's threads, so adding a line needs the lock.
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    http.Start();
    // Port 0 lets the system choose a port, so the public address can be set only once the server
    // has started and the port is known.
    app->SetPublicUrl("http://127.0.0.1:" + std::to_string(http.Port()) + "/");
    GameClient ann(http.Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-very-secret").status, 200);
    ann.PostPng("upload/draft/" + ann.userId + "/1", AsString(CanvasPng(3)));
    ann.Get("users/checkedfeed/" + ann.userId);
    ann.Get("likes/like/1_1_2/" + ann.userId);
    ann.Get("users/byid/" + ann.userId);
    ann.LogIn("ann@example.org", "password-very-secret");
    std::string tokenString = ann.TokenString();
    // The lines are read below without the lock, which relies on the server having stopped logging
    // by then.
    http.Stop();
    // Sign-up, draft, feed, like, record and log-in are six requests. Without this check the loop
    // could pass over an empty log.
    ASSERT_GE(lines.size(), 6u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(ann.userId), std::string::npos) << line;
        EXPECT_EQ(line.find("password-very-secret"), std::string::npos) << line;
        // Looks for the escaped form, as that is how the token would appear in a logged URL.
        EXPECT_EQ(line.find(protocol::EscapeQueryComponent(tokenString)), std::string::npos) << line;
        EXPECT_EQ(line.find("token="), std::string::npos) << line;
    }
    bool sawRedacted = false;
    // The user's segment shows as a placeholder and the query as one fixed word, so a line still
    // tells which route was asked.
    for (const std::string& line : lines) sawRedacted |= line.find("/api/users/checkedfeed/{user}?[redacted]") != std::string::npos;
    EXPECT_TRUE(sawRedacted);
}

TEST_F(SecurityTest, BodiesOverTheCapAre413OverHttp) {
    LoopbackServer srv(*store, dir.Path());
    GameClient ann(srv.Port());
    // The body is no PNG either. Getting 413 and not 400 shows that the size is judged before the
    // content.
    HttpReply r = ann.PostPng("upload/1/1_1_2", std::string(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(store->CountPaintings(), 0);
    // Forms and position reports are small; a big one is refused before it is read as a form.
    HttpReply form = ann.PostForm("users/signup", {{"username", "ann"}, {"email", "a@b.c"},
                                                   {"password", std::string(100000, 'p')}});
    EXPECT_EQ(form.status, 413);
    EXPECT_FALSE(store->FindUserByUsername("ann"));
    // Spaces before {} keep this valid JSON, so its length is the only ground for refusing it.
    EXPECT_EQ(ann.PostJson("playerposition/update", std::string(50000, ' ') + "{}").status, 413);
    // Both kinds of quote are escaped too, so the result can stand inside an HTML attribute.
    EXPECT_EQ(server::HtmlEscape("<a href=\"x\">'&"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;");
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

TEST(RateLimiterTest, AnOlderTimeArrivingLateDoesNotDrainTheBucket) {
    // A million a second with room for 100. One millisecond backwards, taken as elapsed time,
    // would be minus 1000 tokens and empty the bucket at once. The 52 calls of the test fit into
    // 100 without a refill.
    server::RateLimiter limiter({1e6, 100});
    ASSERT_TRUE(limiter.Allow("k", 1000));
    // Racing threads: a request stamped a millisecond earlier is handled later.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(limiter.Allow("k", 999)) << i;
    // Back at the first time: the late stamps must not have left the bucket in a state that
    // refuses this.
    ASSERT_TRUE(limiter.Allow("k", 1000));
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

TEST_F(SecurityTest, MalformedRequestsAre400AndStoreNothing) {
    DirectClient ann(*app);
    std::string annId = ann.SignUp("ann");
    // Broken escapes, missing fields, numbers that are negative, too large for 32 bits or not
    // plain digits, and empty user segments. Each must be turned down for its form alone.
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
        // An empty user segment names nobody, with or without a login.
        {"POST", "upload/draft//1", AsString(CanvasPng(1))},
        {"GET", "upload/cleardraft//1", ""},
        {"GET", "upload/sendtodraft//1_1_2/1", ""},
        {"GET", "likes/like/1_1_2/", ""},
        {"GET", "users/byid/", ""},
        {"GET", "users/checkedfeed/", ""},
        {"GET", "users/removefromuserlikedpieceids//1_1_2", ""},
    };
    DirectClient anon(*app, "10.0.0.9");
    for (const Case& c : cases) {
        auto r = ann.Call(c.method, c.path, c.body);
        EXPECT_EQ(r.status, 400) << c.method << " " << c.path;
        EXPECT_FALSE(r.body.empty()) << c.path;
        // The anonymous client gets 400 as well and not 401 or 403, so the form of a request is
        // checked before the question of who may make it.
        EXPECT_EQ(anon.Call(c.method, c.path, c.body).status, 400) << "anonymous " << c.method << " " << c.path;
    }
    EXPECT_EQ(store->CountPaintings(), 0);
    EXPECT_TRUE(store->Drafts(annId).empty());
    EXPECT_TRUE(store->Drafts("").empty());
    // Garbage on the socket gets a 400 from the transport, and the server keeps serving.
    LoopbackServer srv(*store, dir.Path());
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), srv.Port()});
    std::string garbage = "NOT HTTP AT ALL\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(garbage));
    std::string reply(64, '\0');
    // With an error code the read does not throw if the server closes the connection right after
    // its reply.
    boost::system::error_code ec;
    size_t n = socket.read_some(boost::asio::buffer(reply), ec);
    // One read may return fewer than 12 bytes, the length of the expected text; a shorter reply
    // then fails the comparison and is not padded with the buffer's zero bytes.
    EXPECT_EQ(reply.substr(0, std::min<size_t>(n, 12)), "HTTP/1.1 400");
    EXPECT_EQ(HttpRequest(srv.Port(), "GET", "/").status, 200);
    // The name has the form of a stored image, so it is the method that is refused.
    EXPECT_EQ(HttpRequest(srv.Port(), "POST", "/images/" + std::string(64, 'a') + ".png").status, 405);
}

// The value of a reply header, or nothing.
std::optional<std::string> HeaderOf(const server::ApiResponse& r, const std::string& name) {
    // Names are compared exactly, letter case included, so ask for a header as the server writes
    // it. The first match wins.
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return std::nullopt;
}

// Names of the stored image files (hash + ".png"), temporary files left out.
std::set<std::string> ImageNames(const std::string& root) {
    std::set<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(root + "/images")) {
        std::string name = entry.path().filename().string();
        // The first 64 characters are the hash without ".png". Temporary files start with a dot.
        if (entry.is_regular_file() && name[0] != '.') names.insert(name.substr(0, 64));
    }
    return names;
}

TEST_F(SecurityTest, PositionReportsNeedASessionToken) {
    DirectClient a(*app);
    protocol::PlayerPosInfo info;
    info.username = "ann";
    info.locationId = "MainScene";
    std::string report = protocol::ToJsonText(info);
    EXPECT_EQ(a.Call("POST", "playerposition/update", report, false).status, 401);
    // Built without parameters so that no real token is fetched; the query then gets a token
    // string with a real game id but a token the server did not issue.
    server::ApiRequest forged = a.Request("POST", "playerposition/update", report, false);
    forged.query = "token=" + protocol::EscapeQueryComponent(protocol::BuildTokenString(a.gameId, "00ff", 12345));
    EXPECT_EQ(app->Handle(forged).status, 401);
    // Nothing refused was listed: the first report with a token sees only itself.
    DirectClient b(*app);
    info.username = "bob";
    auto listed = b.Call("POST", "playerposition/update", protocol::ToJsonText(info));
    ASSERT_EQ(listed.status, 200) << listed.body;
    auto result = protocol::ParsePlayerPosResult(listed.body);
    ASSERT_TRUE(result);
    // The reply lists the sender's own report too, so one entry means that neither refused report
    // was kept.
    ASSERT_EQ(result->playerPositions.size(), 1u);
    EXPECT_EQ(result->playerPositions[0].username, "bob");
    // The token was issued at the old time; after exactly one lifetime it no longer counts.
    now += server::ServerConfig{}.tokenLifetimeMs;
    EXPECT_EQ(b.Call("POST", "playerposition/update", protocol::ToJsonText(info)).status, 401);
}

TEST_F(SecurityTest, PagesForbidSniffingScriptsAndFraming) {
    DirectClient ann(*app);
    ann.SignUp("ann");
    ASSERT_EQ(ann.Call("POST", "upload/1/1_1_2", AsString(CanvasPng(1))).status, 200);
    // Two of the paths name a painting and a user that do not exist, so the pages saying so must
    // carry the same headers.
    for (const std::string path : {"/", "/view/1_1_2", "/view/9_9_9", "/user/ann", "/user/nobody"}) {
        server::ApiRequest r{"GET", path, "", "", "", "10.0.0.1"};
        auto reply = app->Handle(r);
        EXPECT_NE(reply.contentType.find("text/html"), std::string::npos) << path;
        EXPECT_EQ(HeaderOf(reply, "X-Content-Type-Options"), "nosniff") << path;
        std::string csp = HeaderOf(reply, "Content-Security-Policy").value_or("");
        EXPECT_NE(csp.find("default-src 'none'"), std::string::npos) << path << ": " << csp;
        EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << path << ": " << csp;
        // Without a script-src of its own, a policy makes scripts fall under default-src, which is
        // 'none' here. Adding script-src would open that up.
        EXPECT_EQ(csp.find("script-src"), std::string::npos) << path << ": " << csp;
    }
}

TEST_F(SecurityTest, SignUpsPerAddressAreLimitedButKeepTheirAnswers) {
    server::ServerConfig config = FastConfig();
    config.signUpsPerAddress = server::ServerConfig{}.signUpsPerAddress;
    Make(config);
    DirectClient ann(*app, "10.0.0.9");
    ASSERT_FALSE(ann.SignUp("ann").empty());
    // A form the server turns down before looking anything up costs nothing.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ann.Form("users/signup", "username=x" + std::to_string(i) + "&email=x%40y.org&password=short").status,
                  400);
    // A new user name with Ann's e-mail: the form itself is good, so the server has to look the
    // e-mail up, and that is what uses the allowance.
    auto probe = [&](DirectClient& c, int i) {
        return c.Form("users/signup",
                      "username=probe" + std::to_string(i) + "&email=ann%40example.org&password=long-enough");
    };
    DirectClient prober(*app, "10.0.0.9");
    int answered = 0;
    server::ApiResponse last;
    for (int i = 0; i < 40; ++i) {
        last = probe(prober, i);
        // Stops at the first answer that is not the usual refusal; that reply is kept in last for
        // its status and waiting time.
        if (last.status != 400) break;
        EXPECT_EQ(last.body, "that email already has an account");
        ++answered;
    }
    EXPECT_EQ(answered, 9);  // ten an hour per address, ann's own sign-up among them
    EXPECT_EQ(last.status, 429);
    int retryAfter = std::stoi(HeaderOf(last, "Retry-After").value_or("0"));
    EXPECT_GT(retryAfter, 60);
    EXPECT_LE(retryAfter, 3600);
    // Another address still hears the kiosk's message; this one again once its time has come.
    DirectClient elsewhere(*app, "10.0.0.10");
    EXPECT_EQ(probe(elsewhere, 100).body, "that email already has an account");
    // After exactly the announced time one attempt is allowed again and the next is refused, so
    // the allowance comes back bit by bit and not ten at once.
    now += int64_t{retryAfter} * 1000;
    EXPECT_EQ(probe(prober, 101).body, "that email already has an account");
    EXPECT_EQ(probe(prober, 102).status, 429);
}

TEST_F(SecurityTest, DraftsMoveToNewKeysAndTheirOldImagesGoOnceNothingShowsThem) {
    DirectClient ann(*app), bob(*app);
    std::string annId = ann.SignUp("ann"), bobId = bob.SignUp("bob");
    // The reply's body is the draft's URL; the key is the 32 characters after its last slash.
    auto draftKey = [](const server::ApiResponse& r) { return r.body.substr(r.body.rfind('/') + 1, 32); };
    auto draftImage = [&](const std::string& key) {
        server::ApiRequest r{"GET", "/drafts/" + key + ".png", "", "", "", "10.0.0.1"};
        return app->Handle(r).status;
    };
    auto first = ann.Call("POST", "upload/draft/" + annId + "/1", AsString(CanvasPng(1)));
    ASSERT_EQ(first.status, 200) << first.body;
    std::set<std::string> afterFirst = ImageNames(dir.Path());
    ASSERT_EQ(afterFirst.size(), 1u);
    auto second = ann.Call("POST", "upload/draft/" + annId + "/1", AsString(CanvasPng(2)));
    ASSERT_EQ(second.status, 200);
    EXPECT_NE(draftKey(second), draftKey(first));
    EXPECT_EQ(draftImage(draftKey(first)), 404);
    EXPECT_EQ(draftImage(draftKey(second)), 200);
    std::set<std::string> afterSecond = ImageNames(dir.Path());
    ASSERT_EQ(afterSecond.size(), 1u);
    EXPECT_FALSE(afterSecond.count(*afterFirst.begin()));  // the replaced picture is gone from disk
    const std::string secondHash = *afterSecond.begin();

    // Shared pictures stay while anything shows them: a painting, or another user's draft.
    ASSERT_EQ(ann.Call("POST", "upload/1/1_1_2", AsString(CanvasPng(3))).status, 200);
    ASSERT_EQ(ann.Call("POST", "upload/draft/" + annId + "/2", AsString(CanvasPng(3))).status, 200);
    auto bobs = bob.Call("POST", "upload/draft/" + bobId + "/1", AsString(CanvasPng(2)));
    ASSERT_EQ(bobs.status, 200);
    // Three uploads, but two files: equal pictures share one file under their hash. One is shown
    // by Ann's first draft and Bob's, the other by her painting and her second draft.
    ASSERT_EQ(ImageNames(dir.Path()).size(), 2u);
    EXPECT_EQ(ann.Get("upload/cleardraft/" + annId + "/1").body, "true");
    EXPECT_EQ(ann.Get("upload/cleardraft/" + annId + "/2").body, "true");
    // Both of Ann's drafts are cleared, yet Bob's draft still shows one picture and the painting
    // the other, so neither file may go.
    EXPECT_EQ(ImageNames(dir.Path()).size(), 2u);
    EXPECT_EQ(draftImage(draftKey(bobs)), 200);
    auto piece = protocol::ParseFileData(ann.Get("piece/id/1_1_2").body);
    ASSERT_TRUE(piece);
    server::ApiRequest painting{"GET", PathOfUrl(piece->path), "", "", "", "10.0.0.1"};
    EXPECT_EQ(app->Handle(painting).status, 200);
    // Once the last draft showing it is cleared, the picture is gone by its own address too.
    EXPECT_EQ(bob.Get("upload/cleardraft/" + bobId + "/1").body, "true");
    // Asks by hash, which bypasses the draft key: a 404 here means that the picture itself is gone
    // and not just its draft address.
    server::ApiRequest byHash{"GET", "/images/" + secondHash + ".png", "", "", "", "10.0.0.1"};
    EXPECT_EQ(app->Handle(byHash).status, 404);
    EXPECT_EQ(draftImage(draftKey(bobs)), 404);
    // Clearing gives the slot a new key as well: no earlier URL of it answers again.
    auto keys = [&] {
        std::set<std::string> out;
        for (const auto& d : store->Drafts(bobId)) out.insert(d.draftKey);
        return out;
    };
    EXPECT_FALSE(keys().count(draftKey(bobs)));

    // A draft sent from a painting shares the painting's picture; clearing it keeps it.
    ASSERT_EQ(bob.Get("upload/sendtodraft/" + bobId + "/1_1_2/3").status, 200);
    EXPECT_EQ(bob.Get("upload/cleardraft/" + bobId + "/3").body, "true");
    EXPECT_EQ(app->Handle(painting).status, 200);
}

TEST_F(SecurityTest, AHeldUploadIsNeverRemovedUnderIt) {
    server::ImageStore images(dir.Path() + "/held");
    std::vector<uint8_t> png = CanvasPng(9);
    // The callback says whether a row still names the hash. Answering no leaves the hold as the
    // only thing that keeps the file.
    auto nothingNamesIt = [](const std::string&) { return false; };
    std::optional<std::string> hash;
    {
        // Covers the time between writing the image and writing the row that names it, when a
        // clean-up would otherwise find the file unused.
        server::ImageStore::Hold hold;
        hash = images.Put(png, &hold);
        ASSERT_TRUE(hash);
        EXPECT_FALSE(images.RemoveUnreferenced(*hash, nothingNamesIt));
        server::ImageStore::Hold second;
        ASSERT_EQ(images.Put(png, &second), hash);  // same bytes, already there
        // Assigning an empty hold releases the first. The file must stay for the second, so holds
        // on one hash are counted and not kept as a single flag.
        hold = server::ImageStore::Hold();
        EXPECT_FALSE(images.RemoveUnreferenced(*hash, nothingNamesIt));  // the second still holds it
        EXPECT_TRUE(images.Has(*hash));
    }
    // Both holds ended with the block; now the row alone is enough to keep the image.
    EXPECT_FALSE(images.RemoveUnreferenced(*hash, [](const std::string&) { return true; }));
    EXPECT_TRUE(images.RemoveUnreferenced(*hash, nothingNamesIt));
    EXPECT_FALSE(images.Has(*hash));
}

TEST_F(SecurityTest, StartUpSweepRemovesUnfinishedWritesAndImagesNoRowNames) {
    DirectClient ann(*app);
    std::string annId = ann.SignUp("ann");
    ASSERT_EQ(ann.Call("POST", "upload/1/1_1_2", AsString(CanvasPng(1))).status, 200);
    ASSERT_EQ(ann.Call("POST", "upload/draft/" + annId + "/1", AsString(CanvasPng(2))).status, 200);
    std::set<std::string> named = ImageNames(dir.Path());
    ASSERT_EQ(named.size(), 2u);
    // What a crash leaves: a stored image whose row was never written, a write cut short.
    auto orphan = app->Images().Put(CanvasPng(3));
    ASSERT_TRUE(orphan);
    const std::string tempPath = dir.Path() + "/images/" + orphan->substr(0, 2) + "/." + *orphan + ".999.0.tmp";
    std::ofstream(tempPath) << "half a png";
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    // Makes every file old, the two that rows name included, so those survive the sweep because of
    // their rows and not because of their age.
    for (auto& entry : fs::recursive_directory_iterator(dir.Path() + "/images"))
        if (entry.is_regular_file()) fs::last_write_time(entry.path(), old);
    // Young files may be another process's write in progress: they stay.
    auto young = app->Images().Put(CanvasPng(4));
    ASSERT_TRUE(young);
    const std::string youngTemp = dir.Path() + "/images/" + young->substr(0, 2) + "/." + *young + ".998.0.tmp";
    std::ofstream(youngTemp) << "being written";

    // Made afresh, as a restarted server is.
    app = std::make_unique<server::GameServer>(*store, dir.Path(), FastConfig(), [this] { return now; });
    server::ImageSweep swept = app->SweepLeftoverFiles();
    EXPECT_EQ(swept.tempFiles, 1);
    EXPECT_EQ(swept.orphans, 1);
    EXPECT_FALSE(fs::exists(tempPath));
    EXPECT_TRUE(fs::exists(youngTemp));
    std::set<std::string> left = ImageNames(dir.Path());
    std::set<std::string> expected = named;
    // The young image has no row either, but its row may still be on its way, so it stays.
    expected.insert(*young);
    EXPECT_EQ(left, expected);
    auto again = app->SweepLeftoverFiles();
    // The second sweep finds nothing more to remove and still spares the young files.
    EXPECT_EQ(again.tempFiles + again.orphans, 0);
    // A new session that sends Ann's id. Her draft's picture must still be served after the
    // restart and the sweep.
    DirectClient later(*app);
    later.userId = annId;
    auto record = protocol::ParseUserRecord(later.Get("users/byid/" + annId).body);
    ASSERT_TRUE(record);
    server::ApiRequest draft{"GET", PathOfUrl(record->draft), "", "", "", "10.0.0.1"};
    EXPECT_EQ(app->Handle(draft).status, 200);
}

}  // namespace
}  // namespace servertest
