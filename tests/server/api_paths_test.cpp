// Every path of the API against a real server on loopback, for both storage
// engines, driven by a client that speaks the game's token scheme.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <set>

#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/uri_escape.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

using protocol::ParseFileData;
using protocol::ParseFileDataArray;
using protocol::ParseFileListResponse;
using protocol::ParseUserRecord;

// Each test gets its own directory, storage and server, and runs once per storage engine. The
// helpers speak to the server over HTTP, while a few tests also reach into the store directly to
// set up rows or check what was kept.
class ApiPathsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // A null store means the engine cannot be used here. The skip returns from SetUp before a
        // server is made, and GoogleTest then leaves out the test body, so tests may use store and
        // srv without checking them.
        store = MakeStorage(GetParam(), dir.Path());
        if (!store) GTEST_SKIP() << "PostgreSQL tests skipped: " << TestPostgres::Reason();
        // The server's clock is the real time plus offsetMs, so a test can move the server into
        // the future without sleeping.
        srv = std::make_unique<LoopbackServer>(*store, dir.Path(), FastConfig(),
                                               [this] { return server::GameServer::SystemNowMs() + offsetMs.load(); });
    }

    // The address and password are derived from the name, and later log-ins in the tests spell
    // them out again, so a change here must be made there too. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    GameClient Player(const std::string& name) {
        GameClient c(srv->Port());
        HttpReply r = c.SignUp(name, name + "@example.org", "password-" + name);
        EXPECT_EQ(r.status, 200) << r.body;
        return c;
    }

    // The seed decides both the id and the picture. Uploads within one test therefore need
    // different seeds, or the same id would be sent twice. An empty theme adds nothing to the
    // path.
    std::string Upload1(GameClient& c, uint32_t seed, const std::string& theme = "") {
        std::mt19937 rng(seed);
        std::string id = protocol::MakeFileId(rng);
        HttpReply r = c.PostPng("upload/1/" + id + protocol::BuildThemePostfix(theme), AsString(CanvasPng(seed)));
        EXPECT_EQ(r.status, 200) << r.body;
        return id;
    }

    // Members are destroyed in reverse order, so the server goes before the storage it was built
    // on, and the directory object goes last.
    TempDir dir;
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<LoopbackServer> srv;
    // Atomic because the server may read its clock on its own threads while the test changes the
    // offset.
    std::atomic<int64_t> offsetMs{0};
};

TEST_P(ApiPathsTest, TokenExchangeAndRefusedTokens) {
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/token?id=short").status, 400);
    GameClient c(srv->Port());
    ASSERT_TRUE(c.FetchToken());
    // A missing token and an unreadable one get the same answer.
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/get/files/0").status, 401);
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/get/files/0?token=nonsense").status, 401);
    HttpReply ok = HttpRequest(srv->Port(), "GET", "/api/get/files/0" + c.Params());
    EXPECT_EQ(ok.status, 200);
    // Another game id with the same server token is not the same session.
    GameClient other(srv->Port());
    other.FetchToken();
    // This is c's own valid token, kept as text because c.Params() gives something else once
    // c.gameId is replaced. It is used again below to show that a token which did work stops
    // working with time.
    std::string forged = c.Params();
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/get/files/0" + forged).status, 200);
    // The server token still belongs to c but is now joined with the other client's game id. A
    // refusal shows that the server ties each server token to the game id it was issued for.
    c.gameId = other.gameId;
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/get/files/0" + c.Params()).status, 401);
    // Expiry: an hour later the token is refused, and a new one works.
    offsetMs = 61 * 60 * 1000;
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/get/files/0" + forged).status, 401);
    // This client's token was also fetched before the clock moved by 61 minutes, so the call can
    // only succeed because GameClient gets itself a new one.
    EXPECT_EQ(other.Get("get/files/0").status, 200);
    // No token is sent with these two requests, yet the answers are 404 and 405 rather than 401:
    // path and method are judged before the token.
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/no/such/path").status, 404);
    EXPECT_EQ(HttpRequest(srv->Port(), "POST", "/api/get/files/0").status, 405);
}

TEST_P(ApiPathsTest, SignUpLogInAndById) {
    GameClient ann = Player("ann");
    ASSERT_EQ(ann.userId.size(), 32u);
    GameClient dup(srv->Port());
    // Only the name clashes, as the address is new, and the message has to say which field is at
    // fault.
    HttpReply taken = dup.SignUp("ann", "else@example.org", "password-x");
    EXPECT_EQ(taken.status, 400);
    EXPECT_NE(taken.body.find("username"), std::string::npos);
    // Each row breaks one rule: a name of two letters, a capital letter in a name, an address
    // without an at sign, a password of five characters. "Bob" is as long as the accepted "ann",
    // so its length is not the reason.
    struct Case { const char* user; const char* email; const char* password; } bad[] = {
        {"ab", "x@y.z", "password1"}, {"Bob", "x@y.z", "password1"}, {"bobby", "no-at-sign", "password1"},
        {"bobby", "x@y.z", "short"},
    };
    for (const Case& c : bad) {
        HttpReply r = dup.SignUp(c.user, c.email, c.password);
        EXPECT_EQ(r.status, 400) << c.user << " " << c.email;
        EXPECT_FALSE(r.body.empty());
    }
    // The address and password fields are absent altogether, which is refused like a bad value.
    EXPECT_EQ(dup.PostForm("users/signup", {{"username", "carla"}}).status, 400);

    GameClient again(srv->Port());
    // The account was made with a lower-case address, so log-in must ignore the case of the
    // address.
    HttpReply login = again.LogIn("ANN@example.org", "password-ann");
    ASSERT_EQ(login.status, 200) << login.body;
    auto record = ParseUserRecord(login.body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->username, "ann");
    EXPECT_EQ(record->id, ann.userId);
    HttpReply wrong = again.LogIn("ann@example.org", "nope");
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.body, "unrecognized email/password");

    GameClient restart(srv->Port());  // a new run with the stored id
    restart.userId = ann.userId;
    HttpReply byId = restart.Get("users/byid/" + ann.userId);
    ASSERT_EQ(byId.status, 200);
    EXPECT_EQ(ParseUserRecord(byId.body)->username, "ann");
    GameClient stranger(srv->Port());
    // An unknown id is answered with the JSON value false, not with a user record.
    EXPECT_EQ(stranger.Get("users/byid/" + std::string(32, '0')).body, "false");
}

// Every text value of the SQLite store's tables, read as a copy of the database would be.
std::string EveryStoredValue(const std::string& dir) {
    auto c = server::OpenSqliteConnection(dir + "/overpaint.db");
    std::string all;
    // The list is fixed, so a new table that refers to users is covered only once it is named
    // here.
    for (const char* table : {"users", "sessions", "paintings", "likes", "reports", "drafts"}) {
        for (const auto& row : c->Execute(std::string("SELECT * FROM ") + table, {}).rows) {
            // NULL counts as empty text. The bar keeps neighbouring values apart, so that the end
            // of one and the start of the next cannot look like an id.
            for (const auto& value : row.values) all += value.value_or("") + "|";
        }
    }
    return all;
}

TEST_P(ApiPathsTest, TheStoreKeepsNoUserIdYetLogInAndByIdFindThem) {
    std::vector<GameClient> players;
    for (const char* name : {"ann", "ben", "cai"}) players.push_back(Player(name));
    // Their ids in every table that refers to users: paintings, likes, drafts, sessions.
    std::string painting = Upload1(players[0], 5);
    EXPECT_EQ(players[1].Get("likes/like/" + painting + "/" + players[1].userId).status, 200);
    EXPECT_EQ(players[2].PostPng("upload/draft/" + players[2].userId + "/1", AsString(CanvasPng(6))).status, 200);
    EXPECT_EQ(players[2].Get("users/checkedfeed/" + players[2].userId).status, 200);

    // With PostgreSQL this stays empty, so the searches below find nothing by construction and
    // only the checks through the store carry weight there.
    std::string everything;
    if (GetParam() == Engine::Sqlite) {
        // SQLite in write-ahead mode keeps recent commits in the -wal file until a checkpoint, so
        // the main file alone could miss the newest rows. Reading raw bytes also covers text that
        // no query returns.
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(dir.Path() + "/overpaint.db" + suffix, std::ios::binary);
            everything += std::string(std::istreambuf_iterator<char>(in), {});
        }
        everything += EveryStoredValue(dir.Path());
        // Guards the searches that follow: in an empty or unread copy no id would be found either,
        // and the test would pass without proving anything.
        ASSERT_NE(everything.find("ann@example.org"), std::string::npos) << "the copy was read";
    }
    for (const GameClient& p : players) {
        EXPECT_EQ(everything.find(p.userId), std::string::npos);
        // The lookup takes the plain id, while the row it finds carries only the hash that the
        // store computes from that id.
        auto user = store->FindUserById(p.userId);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->idHash, store->HashUserId(p.userId));
        EXPECT_NE(user->idHash, p.userId);
    }
    // A server started on the database with another key is refused.
    if (GetParam() == Engine::Sqlite) {
        // A random key differs from the one the database was made with. Opening must fail, because
        // ids hashed with the new key would match no stored row.
        EXPECT_THROW(server::MakeSqliteStorage(dir.Path() + "/overpaint.db", server::UserIdKey::Random()),
                     server::SqlError);
    }
    // The owner still gets the id back at log-in and by id.
    GameClient again(srv->Port());
    ASSERT_EQ(again.LogIn("ben@example.org", "password-ben").status, 200);
    EXPECT_EQ(again.userId, players[1].userId);
    auto liked = ParseUserRecord(again.Get("users/byid/" + players[1].userId).body);
    ASSERT_TRUE(liked);
    // The like was stored before this log-in, so finding it shows that the likes table refers to
    // users in the same way as the lookup by id.
    ASSERT_EQ(liked->likedPieces.size(), 1u);
    EXPECT_EQ(liked->likedPieces[0].id, painting);
}

TEST_P(ApiPathsTest, LogOutEndsTheSessionToken) {
    GameClient ann = Player("ann");
    ASSERT_EQ(ann.Get("users/checkedfeed/" + ann.userId).status, 200);
    // Saved before logging out, because the client could otherwise replace its token and hide the
    // refusal.
    std::string before = ann.Params();
    EXPECT_EQ(ann.PostForm("users/logout", {}).status, 200);
    // The same token, for any route, with or without the user: refused.
    for (const std::string& path : {std::string("get/files/0"), "users/checkedfeed/" + ann.userId,
                                    "users/byid/" + ann.userId}) {
        // Sent as a raw request with the saved text, so that no new token is fetched on the way.
        EXPECT_EQ(HttpRequest(srv->Port(), "GET", "/api/" + path + before).status, 401) << path;
    }
    // The account is untouched: logging in again works on a new token.
    GameClient again(srv->Port());
    ASSERT_EQ(again.LogIn("ann@example.org", "password-ann").status, 200);
    EXPECT_EQ(again.Get("users/checkedfeed/" + again.userId).status, 200);
}

TEST_P(ApiPathsTest, FeedPagesShareTheNewestWorkAndGoOnUntilEmpty) {
    GameClient ann = Player("ann");
    GameClient bob = Player("bob");
    std::set<std::string> annIds;
    // The seeds 100 to 169 and 500 to 502 do not overlap, which keeps the ids of both players
    // apart.
    for (int i = 0; i < 70; ++i) annIds.insert(Upload1(ann, 100 + i));
    for (int i = 0; i < 3; ++i) Upload1(bob, 500 + i);

    std::set<std::string> seen;
    // Ann's 70 paintings fill five pages of 12, which makes 60. Page 5 holds the other 10 and page
    // 6 is empty. Bob's own three must not appear while he is logged in, or these numbers would
    // shift.
    for (int page = 0; page < 5; ++page) {
        HttpReply r = bob.Get("get/files/" + std::to_string(page));
        ASSERT_EQ(r.status, 200);
        EXPECT_NE(r.body.find("\"step1\":"), std::string::npos);
        EXPECT_NE(r.body.find("\"step2\":"), std::string::npos);
        auto feed = ParseFileListResponse(r.body);
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->step1.size(), 12u);
        std::set<std::string> inPage;
        for (const auto& f : feed->step1) {
            EXPECT_TRUE(inPage.insert(f.id).second) << "id twice in one page";
            EXPECT_TRUE(annIds.count(f.id)) << "bob was handed his own step-one painting";
            EXPECT_EQ(f.creator1Username, "ann");
            seen.insert(f.id);
        }
    }
    EXPECT_EQ(seen.size(), 60u);  // pages 0-4: the 60 newest, each once
    auto page5 = ParseFileListResponse(bob.Get("get/files/5").body);
    EXPECT_EQ(page5->step1.size(), 10u);
    // The short page must bring only paintings that the first five pages did not show.
    for (const auto& f : page5->step1) EXPECT_FALSE(seen.count(f.id));
    auto page6 = ParseFileListResponse(bob.Get("get/files/6").body);
    EXPECT_FALSE(page6->HasStep1Images());
    EXPECT_FALSE(page6->HasStep2Images());
    // Logged out, the same client sees bob's too.
    bob.userId.clear();
    GameClient anon(srv->Port());
    auto anonFeed = ParseFileListResponse(anon.Get("get/files/0").body);
    EXPECT_EQ(anonFeed->step1.size(), 12u);
    EXPECT_EQ(bob.Get("get/files/x").status, 400);
}

TEST_P(ApiPathsTest, PaintingRoadLikesReportsAndLists) {
    GameClient ann = Player("ann");
    GameClient bob = Player("bob");
    GameClient cid = Player("cid");
    std::string first = Upload1(ann, 1);
    // The path names the step-one painting being completed. The reply body is the new id of the
    // finished work, which the rest of the test uses.
    HttpReply completed = bob.PostPng("upload/2/" + first, AsString(CanvasPng(2)));
    ASSERT_EQ(completed.status, 200) << completed.body;
    std::string done = completed.body;
    EXPECT_TRUE(protocol::IsValidFileId(done));
    EXPECT_NE(done, first);
    // The id is well formed but belongs to no painting, so there is nothing to complete.
    EXPECT_EQ(bob.PostPng("upload/2/9_9_2", AsString(CanvasPng(3))).status, 400);

    auto piece = ParseFileData(cid.Get("piece/id/" + done).body);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->creator1Username, "ann");
    EXPECT_EQ(piece->creator2Username, "bob");
    EXPECT_FALSE(piece->IsSingleImageFile());
    // An unknown id and an empty one both give false as the body.
    EXPECT_EQ(cid.Get("piece/id/1_1_2").body, "false");
    EXPECT_EQ(cid.Get("piece/id/").body, "false");
    auto feed = ParseFileListResponse(cid.Get("get/files/0").body);
    ASSERT_EQ(feed->step2.size(), 1u);
    EXPECT_TRUE(feed->step1.empty());  // completed step-one paintings are not offered again

    // Images: the step-one and the completed image are served with a long cache life.
    HttpReply image = HttpRequest(srv->Port(), "GET", PathOfUrl(piece->path));
    ASSERT_EQ(image.status, 200);
    EXPECT_EQ(image.headers["content-type"], "image/png");
    EXPECT_NE(image.headers["cache-control"].find("max-age=31536000"), std::string::npos);
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", PathOfUrl(piece->originalPath)).status, 200);

    // A second like from the same account changes nothing and says so with false. The anonymous
    // client below is held to one like as well, which leaves two likes in all.
    EXPECT_EQ(cid.Get("likes/like/" + done + "/" + cid.userId).body, "true");
    EXPECT_EQ(cid.Get("likes/like/" + done + "/" + cid.userId).body, "false");
    GameClient anon(srv->Port());
    EXPECT_EQ(anon.Get("likes/like/" + done).body, "true");
    EXPECT_EQ(anon.Get("likes/like/" + done).body, "false");

    auto top = ParseFileDataArray(anon.Get("get/top/0").body);
    ASSERT_EQ(top->size(), 1u);
    EXPECT_EQ((*top)[0].likes, 2);
    // The first number is the days to look back and the second is the page.
    EXPECT_EQ(ParseFileDataArray(anon.Get("get/topinxdays/7/0").body)->size(), 1u);
    EXPECT_TRUE(ParseFileDataArray(anon.Get("get/top/1").body)->empty());
    EXPECT_EQ(ParseFileDataArray(anon.Get("get/hot").body)->size(), 1u);

    // Ann's record: her painting (both of them), the feed entry with its count.
    auto record = ParseUserRecord(ann.Get("users/byid/" + ann.userId).body);
    ASSERT_TRUE(record);
    // Her step-one upload and the work bob made from it are two separate entries. The two likes,
    // however, are gathered into one feed entry with a count of 2.
    EXPECT_EQ(record->myPieces.size(), 2u);
    ASSERT_EQ(record->feed.size(), 1u);
    EXPECT_EQ(record->feed[0].pieceId, done);
    EXPECT_EQ(record->feed[0].count, 2);
    EXPECT_GT(record->feed[0].date, 0);
    EXPECT_EQ(record->TotalLikes(), 2);
    EXPECT_EQ(ann.Get("users/checkedfeed/" + ann.userId).status, 200);
    auto checked = ParseUserRecord(ann.Get("users/byid/" + ann.userId).body);
    // Checking the feed moves the stored time to at least the date of the newest entry.
    EXPECT_GE(checked->lastCheckedFeed, record->feed[0].date);

    // Cid's likes, and their removal.
    auto cidRecord = ParseUserRecord(cid.Get("users/byid/" + cid.userId).body);
    ASSERT_EQ(cidRecord->likedPieces.size(), 1u);
    EXPECT_EQ(cid.Get("users/removefromuserlikedpieceids/" + cid.userId + "/" + done).body, "true");
    EXPECT_TRUE(ParseUserRecord(cid.Get("users/byid/" + cid.userId).body)->likedPieces.empty());

    // Removing from "my paintings".
    EXPECT_EQ(bob.Get("piece/deletereferencetouserfrompiece/" + done).body, "true");
    // Only bob's link to the painting is gone; the painting itself is still in the top list
    // further down.
    EXPECT_TRUE(ParseUserRecord(bob.Get("users/byid/" + bob.userId).body)->myPieces.empty());
    // Without an account there is no reference to remove, so the answer is 403.
    EXPECT_EQ(anon.Get("piece/deletereferencetouserfrompiece/" + done).status, 403);

    // Three reports from accounts hide it from every list; an anonymous one only
    // tells the moderators.
    EXPECT_EQ(anon.Get("likes/dislike/" + done).body, "true");
    EXPECT_EQ(anon.Get("likes/dislike/" + done).body, "false");
    EXPECT_EQ(cid.Get("likes/dislike/" + done).body, "true");
    EXPECT_EQ(bob.Get("likes/dislike/" + done).body, "true");
    // Three reports have been accepted by now, but one is anonymous. With only two from accounts
    // the painting stays listed, and ann's report is the third that counts.
    EXPECT_EQ(ParseFileDataArray(anon.Get("get/top/0").body)->size(), 1u);
    EXPECT_EQ(ann.Get("likes/dislike/" + done).body, "true");
    EXPECT_TRUE(ParseFileDataArray(anon.Get("get/top/0").body)->empty());
    EXPECT_TRUE(ParseFileDataArray(anon.Get("get/hot").body)->empty());
    EXPECT_TRUE(ParseFileListResponse(anon.Get("get/files/0").body)->step2.empty());
    // Hiding applies to the lookup by id too, not only to lists.
    EXPECT_EQ(anon.Get("piece/id/" + done).body, "false");
}

TEST_P(ApiPathsTest, ThemesPostfixEverywhere) {
    ASSERT_EQ(store->AddTheme({"Cats & Dogs", true, 1, server::GameServer::SystemNowMs() + 86400000}),
              server::InsertResult::Inserted);
    GameClient ann = Player("ann");
    GameClient bob = Player("bob");
    auto themes = protocol::ParseWeeklyThemes(ann.Get("collections/weekly").body);
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->size(), 1u);
    EXPECT_EQ((*themes)[0].id, "Cats & Dogs");
    std::string postfix = protocol::BuildThemePostfix("Cats & Dogs");
    std::string themed = Upload1(ann, 7, "Cats & Dogs");
    // Once bob completes the themed painting, this one is the only step-one painting left, which
    // is the single entry expected in the main gallery at the end.
    std::string plain = Upload1(ann, 8);
    // Uploading to an unknown theme is an error, whereas listing one, as with "Other" below, gives
    // an empty list.
    EXPECT_EQ(ann.PostPng("upload/1/5_5_2/Nope", AsString(CanvasPng(9))).status, 400);
    auto inTheme = ParseFileListResponse(bob.Get("get/files/0" + postfix).body);
    ASSERT_EQ(inTheme->step1.size(), 1u);
    EXPECT_EQ(inTheme->step1[0].id, themed);
    // The theme goes along with the completing upload as well, and the finished work is then found
    // in the theme's lists.
    HttpReply done = bob.PostPng("upload/2/" + themed + postfix, AsString(CanvasPng(10)));
    ASSERT_EQ(done.status, 200);
    bob.Get("likes/like/" + done.body + "/" + bob.userId);
    EXPECT_EQ(ParseFileDataArray(bob.Get("get/top/0" + postfix).body)->size(), 1u);
    EXPECT_EQ(ParseFileDataArray(bob.Get("get/topinxdays/31/0" + postfix).body)->size(), 1u);
    EXPECT_EQ(ParseFileDataArray(bob.Get("get/hot" + postfix).body)->size(), 1u);
    EXPECT_TRUE(ParseFileDataArray(bob.Get("get/top/0/Other").body)->empty());
    // The main gallery shows themed work too.
    EXPECT_EQ(ParseFileListResponse(bob.Get("get/files/0").body)->step1.size(), 1u);
    (void)plain;
}

TEST_P(ApiPathsTest, DraftsSaveClearAndSendToDraft) {
    GameClient ann = Player("ann");
    GameClient bob = Player("bob");
    HttpReply saved = ann.PostPng("upload/draft/" + ann.userId + "/2", AsString(CanvasPng(11)));
    ASSERT_EQ(saved.status, 200) << saved.body;
    std::string url = saved.body;
    EXPECT_EQ(url.find(ann.userId), std::string::npos);  // the URL does not give the user id away
    HttpReply image = HttpRequest(srv->Port(), "GET", PathOfUrl(url));
    ASSERT_EQ(image.status, 200);
    // Unlike gallery images, which may be cached for a year, a draft has to be checked with the
    // server before a cached copy is used.
    EXPECT_NE(image.headers["cache-control"].find("no-cache"), std::string::npos);
    HttpReply resaved = ann.PostPng("upload/draft/" + ann.userId + "/2", AsString(CanvasPng(12)));
    ASSERT_EQ(resaved.status, 200) << resaved.body;
    EXPECT_NE(resaved.body, url);  // a new URL for the new picture; the old one is gone
    EXPECT_EQ(HttpRequest(srv->Port(), "GET", PathOfUrl(url)).status, 404);
    EXPECT_NE(HttpRequest(srv->Port(), "GET", PathOfUrl(resaved.body)).body, image.body);
    auto record = ParseUserRecord(ann.Get("users/byid/" + ann.userId).body);
    // Slot 2 is reported as draft2. Slot 1 is the plain draft field, which stays empty because
    // nothing was saved there.
    EXPECT_EQ(record->draft2, resaved.body);
    EXPECT_TRUE(record->draft.empty());

    std::string step1 = Upload1(bob, 13);
    // Puts bob's unfinished painting into ann's third slot. The reply is the draft's URL, and the
    // record also remembers which painting it came from.
    HttpReply sent = ann.Get("upload/sendtodraft/" + ann.userId + "/" + step1 + "/3");
    ASSERT_EQ(sent.status, 200);
    record = ParseUserRecord(ann.Get("users/byid/" + ann.userId).body);
    EXPECT_EQ(record->draft3, sent.body);
    EXPECT_EQ(record->draft3PaintingId, step1);
    // No such unfinished painting: an error status, and the slot keeps what it held.
    HttpReply missing = ann.Get("upload/sendtodraft/" + ann.userId + "/7_7_2/3");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "false");
    EXPECT_EQ(ParseUserRecord(ann.Get("users/byid/" + ann.userId).body)->draft3PaintingId, step1);

    EXPECT_EQ(ann.Get("upload/cleardraft/" + ann.userId + "/3").status, 200);
    record = ParseUserRecord(ann.Get("users/byid/" + ann.userId).body);
    // Clearing must drop the URL and the painting id together, or the slot would still point to
    // bob's painting.
    EXPECT_TRUE(record->draft3.empty());
    EXPECT_TRUE(record->draft3PaintingId.empty());
    // Slots run from 1 to 3, so 4 is refused here and 0 in the upload below.
    EXPECT_EQ(ann.Get("upload/cleardraft/" + ann.userId + "/4").status, 400);
    EXPECT_EQ(ann.PostPng("upload/draft/" + ann.userId + "/0", AsString(CanvasPng(14))).status, 400);
}

TEST_P(ApiPathsTest, PlayerPositionsBySameLocationForgottenAfterFiveSeconds) {
    GameClient a(srv->Port()), b(srv->Port());
    // Sends one position and returns the players the server lists in reply. An unreadable reply
    // becomes an empty result, so it shows up as a wrong count instead of ending the test.
    auto report = [&](GameClient& c, const std::string& name, const std::string& location) {
        protocol::PlayerPosInfo info;
        info.username = name;
        info.position = {1, 2, 3};
        info.locationId = location;
        HttpReply r = c.PostJson("playerposition/update", protocol::ToJsonText(info));
        EXPECT_EQ(r.status, 200) << r.body;
        return protocol::ParsePlayerPosResult(r.body).value_or(protocol::PlayerPosResult{});
    };
    report(a, "ann", "MainScene");
    report(b, "bob", "MainSceneCats");
    auto seen = report(b, "bob", "MainScene");
    // The list includes the caller: ann and bob, with bob counted only at his new location.
    ASSERT_EQ(seen.playerPositions.size(), 2u);
    // Ann's report is now 6 seconds old and is dropped. Bob's is renewed by the next call, so he
    // alone remains.
    offsetMs = 6000;
    seen = report(b, "bob", "MainScene");
    ASSERT_EQ(seen.playerPositions.size(), 1u);
    EXPECT_EQ(seen.playerPositions[0].username, "bob");
    EXPECT_EQ(a.PostJson("playerposition/update", "{not json").status, 400);
    // Valid JSON is not enough; a report without a name is refused too.
    EXPECT_EQ(a.PostJson("playerposition/update", R"({"username":""})").status, 400);
}

TEST_P(ApiPathsTest, ListRoutesWithLikeLookingPathsNeverShareACachedReply) {
    // The row goes straight into the store, so it is a finished painting without any upload, like
    // or theme.
    server::PaintingRow p;
    std::mt19937 rng(5);
    p.id = protocol::MakeFileId(rng);
    p.step = 2;
    p.imageHash = p.originalHash = std::string(64, 'c');
    p.created = p.updated = server::GameServer::SystemNowMs();
    ASSERT_EQ(store->InsertPainting(p), server::InsertResult::Inserted);
    GameClient c(srv->Port());
    // The best of the last 5 days, page 0 -- and the all-time list's page 5 of theme "0".
    HttpReply recent = c.Get("get/topinxdays/5/0");
    // Both paths carry the values 5 and 0, so a cache keyed on those values alone would confuse
    // them. The order matters: the first request leaves a non-empty reply behind, and if it were
    // reused here the body would not be the empty list.
    HttpReply themed = c.Get("get/top/5/0");
    ASSERT_EQ(recent.status, 200);
    ASSERT_EQ(themed.status, 200);
    auto recentList = ParseFileDataArray(recent.body);
    ASSERT_TRUE(recentList);
    ASSERT_EQ(recentList->size(), 1u);
    EXPECT_EQ((*recentList)[0].id, p.id);
    EXPECT_EQ(themed.body, "[]");
}

// Each test runs under both engines, with the engine's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ApiPathsTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
