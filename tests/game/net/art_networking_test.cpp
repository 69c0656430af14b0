// The server calls against a fake server: the paths they build (paging, themes, ids),
// the replies they read, and that malformed replies are logged without a callback.
#include "game/net/art_networking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <map>
#include <set>

#include "engine/core/random.h"
#include "game/net/liked_painting_log.h"
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "tests/game/net/net_fixture.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::ArtNetworking;
using game::Completion;
using game::LoginManager;
using nettest::NetTest;
using nettest::Reply;
using nettest::Request;

// Answers requests from a table of path prefixes that a test fills, and can change between calls,
// with Answer. A path without an entry gets status 200 and "ok", so tests that look at the
// requests sent need no entry for them.
class ArtNetworkingTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.SetRoute([this](const Request& r) {
            std::lock_guard lock(repliesMutex);
            const Reply* best = nullptr;
            size_t bestLength = 0;
            for (const auto& [prefix, reply] : replies) {
                // A match at position 0 means the path starts with the prefix. The longest match
                // wins, so "/api/piece/id/123_4_2" can have its own reply beside the general
                // "/api/piece/id/". Two different prefixes of equal length cannot both match one
                // path.
                if (r.path.rfind(prefix, 0) == 0 && prefix.size() >= bestLength) {
                    best = &reply;
                    bestLength = prefix.size();
                }
            }
            // The reply is copied before the lock is released, so a later Answer cannot change it
            // while it is being sent.
            return best ? *best : Reply{200, "ok"};
        });
    }
    // Replaces an earlier reply for the same prefix, which lets one test go from success to
    // refusal.
    void Answer(const std::string& pathPrefix, int status, std::string body) {
        std::lock_guard lock(repliesMutex);
        replies[pathPrefix] = Reply{status, std::move(body)};
    }
    // Paths of the API requests so far, without "/api/".
    std::vector<std::string> Paths() {
        std::vector<std::string> out;
        for (auto& r : server.ApiRequests()) out.push_back(r.path.substr(5));
        return out;
    }
    // The id carries a recognisable marker, so a test can search requests for it and prove that it
    // was not sent.
    static std::string UserJson(const std::string& name) {
        protocol::UserRecord r;
        r.username = name;
        r.id = "secret-" + name;
        r.draft2 = "http://img/d2.png";
        return protocol::ToJsonText(r);
    }
    std::mutex repliesMutex;
    std::map<std::string, Reply> replies;
};

TEST_F(ArtNetworkingTest, FeedPagesShuffleTheFirstFiveThenCount) {
    // A fixed seed makes the shuffle repeatable, though the checks below hold for any order of the
    // first five pages.
    engine::Random::InitState(3);
    Answer("/api/get/files/", 200, R"({"step1":[],"step2":[{"id":"p1","LIKES":4}]})");
    ArtNetworking& net = Net();
    net.Reset();
    int pages = 0;
    for (int i = 0; i < 6; ++i) {
        net.LoadNextPageOfFiles([&](protocol::FileListResponse page) {
            EXPECT_FALSE(page.HasStep1Images());
            ASSERT_TRUE(page.HasStep2Images());
            EXPECT_EQ(page.step2[0].likes, 4);
            ++pages;
        }, nullptr);
        // Becomes true with the fifth call itself, before that page has arrived, since the check
        // stands ahead of the wait.
        EXPECT_EQ(net.GotToEndOfShuffle(), i >= 4) << "after call " << i + 1;
        RunUntil([&] { return pages == i + 1; });  // one at a time, so arrival order is call order
    }
    std::vector<std::string> paths = Paths();
    // A multiset ignores the shuffled order but still catches a page asked for twice, which would
    // leave another one out.
    std::multiset<std::string> firstFive(paths.begin(), paths.begin() + 5);
    EXPECT_EQ(firstFive, (std::multiset<std::string>{"get/files/0", "get/files/1", "get/files/2", "get/files/3",
                                                      "get/files/4"}));
    // After the five shuffled pages the count goes on at 5, so no page is skipped or repeated.
    EXPECT_EQ(paths[5], "get/files/5");

    // With a theme selected: no shuffle, and the theme postfix on every page.
    net.currentThemeSource = [] { return std::optional<std::string>("Sea Life"); };
    // Starts the feed over at page 0; without it the themed pages would go on from 6.
    net.Reset();
    for (int i = 0; i < 6; ++i) {
        net.LoadNextPageOfFiles([&](protocol::FileListResponse) { ++pages; }, nullptr);
        // The first loop left pages at 6, so the first themed page brings it to 7.
        RunUntil([&] { return pages == 7 + i; });
    }
    paths = Paths();
    // The first six entries belong to the run without a theme. Here the order is checked page by
    // page, because nothing is shuffled.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(paths[6 + i], "get/files/" + std::to_string(i) + "/Sea%20Life");
}

TEST_F(ArtNetworkingTest, TopRatedAndHallOfFamePaths) {
    ArtNetworking& net = Net();
    // With neither a day limit nor a theme chosen, the path holds just the page number.
    EXPECT_EQ(net.TopFilesURL(), "get/top/0");
    net.topRatedDaysSource = [] { return std::optional<int>(31); };
    net.currentThemeSource = [] { return std::optional<std::string>("a b&c"); };
    net.topFilePageIndex = 2;
    // A day limit changes the route and puts the days before the page. The theme comes last and is
    // escaped, so its "&" and its space stay inside one segment.
    EXPECT_EQ(net.TopFilesURL(), "get/topinxdays/31/2/a%20b%26c");

    Answer("/api/get/", 200, R"([{"id":"x","creator1Username":"ann"}])");
    std::vector<std::string> firstIds;
    net.LoadTopFiles([&](ArtNetworking::FileList files) { firstIds.push_back(files.at(0).id); });
    // The index moves on as the call is made, not when the reply comes, so a second call made at
    // once would ask for the next page. The request just sent still uses page 2.
    EXPECT_EQ(net.topFilePageIndex, 3);
    // A theme passed in takes the place of the selected one; the call after it passes none and
    // gets "a b&c".
    net.LoadHotFiles([&](ArtNetworking::FileList files) { firstIds.push_back(files.at(0).id); }, "Old One");
    net.LoadHotFiles([&](ArtNetworking::FileList files) { firstIds.push_back(files.at(0).id); });
    RunUntil([&] { return firstIds.size() == 3; });
    auto paths = Paths();
    // Three requests are under way together and may arrive in any order.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"get/hot/Old%20One", "get/hot/a%20b%26c", "get/topinxdays/31/2/a%20b%26c"}));
}

TEST_F(ArtNetworkingTest, PieceByIdTakesTheLinksLastSegment) {
    // Without a slash the whole text is the id, and blank text gives no id at all.
    EXPECT_EQ(ArtNetworking::ExtractPieceId("https://site/view/123_4_2"), "123_4_2");
    EXPECT_EQ(ArtNetworking::ExtractPieceId("77_1_2"), "77_1_2");
    EXPECT_EQ(ArtNetworking::ExtractPieceId("  "), std::nullopt);

    Answer("/api/piece/id/123_4_2", 200, R"({"id":"123_4_2","path":"p","originalPath":"o"})");
    // The general entry answers the request with the empty id; the longer prefix above still
    // serves 123_4_2.
    Answer("/api/piece/id/", 200, "false");
    std::string got;
    int errors = 0;
    Net().GetPieceById("https://site/view/123_4_2", [&](protocol::FileData f) { got = f.id; }, [&] { ++errors; });
    // An empty link is still sent, as "piece/id/" with nothing after it. The server's "false" then
    // leads to the error callback and not to a painting.
    Net().GetPieceById("", [&](protocol::FileData) { FAIL(); }, [&] { ++errors; });
    RunUntil([&] { return !got.empty() && errors == 1; });
    auto paths = Paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "piece/id/"), paths.end());
}

TEST_F(ArtNetworkingTest, AccountCalls) {
    Answer("/api/users/login", 200, UserJson("ann"));
    // The body of a refused sign-up is the text for the player, and it has to reach the callback
    // unchanged.
    Answer("/api/users/signup", 400, "That name is taken");
    std::optional<protocol::UserRecord> loggedIn;
    bool signUpDone = false;
    Net().Login("a@b.c", "pw one", [&](bool ok, std::optional<protocol::UserRecord> r) {
        EXPECT_TRUE(ok);
        loggedIn = r;
    });
    Net().SignUp("ann", "a@b.c", "pw", [&](bool ok, const std::string& message, std::optional<protocol::UserRecord> r) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, "That name is taken");
        EXPECT_FALSE(r.has_value());
        signUpDone = true;
    });
    RunUntil([&] { return loggedIn && signUpDone; });
    EXPECT_EQ(loggedIn->username, "ann");
    EXPECT_EQ(loggedIn->draft2, "http://img/d2.png");
    for (auto& r : server.ApiRequests()) {
        if (r.path == "/api/users/login") {
            // Form bodies write a space as "+", while paths write it as "%20". The "@" is escaped
            // in both fields' requests alike.
            EXPECT_EQ(r.body, "email=a%40b.c&password=pw+one");
        } else if (r.path == "/api/users/signup") {
            EXPECT_EQ(r.body, "username=ann&email=a%40b.c&password=pw");
        }
    }

    // A refused login still calls back, with false and no record, unlike a reply that cannot be
    // read.
    Answer("/api/users/login", 400, "");
    bool refused = false;
    Net().Login("a@b.c", "wrong", [&](bool ok, std::optional<protocol::UserRecord> r) {
        refused = !ok && !r;
    });
    RunUntil([&] { return refused; });
}

// Logs in on one fake server, switches to a second and back, and checks that the login is neither
// used on the second nor lost on the first.
TEST_F(ArtNetworkingTest, ALoginStaysWithTheServerItWasMadeOn) {
    // Logged in on server A (this fixture's), then a run against server B.
    Answer("/api/users/login", 200, UserJson("ann"));
    Net().Login("a@b.c", "pw", Completion<protocol::UserRecord>([](const engine::Result<protocol::UserRecord>& r) {
        ASSERT_TRUE(r.ok());
        // Login only delivers the record. Making it the current user is left to the caller, and
        // the wait below depends on it.
        LoginManager::LogIn(r.value());
    }));
    RunUntil([&] { return LoginManager::IsLoggedIn(); });
    nettest::FakeGameServer other;
    other.SetRoute([](const Request&) { return Reply{200, "ok"}; });
    game::NetUtility::ResetForNewRun();
    // Drops the current record but not what is kept for server A, as the end of the test shows.
    LoginManager::SetUserRecord(std::nullopt);
    ASSERT_TRUE(game::NetSettings::UseServer(other.BaseUrl()));
    EXPECT_FALSE(LoginManager::IsLoggedIn());
    bool done = false;
    Net().MarkFeedChecked(Completion<void>([&](const engine::Status&) { done = true; }));
    RunUntil([&] { return done; });
    // Without at least one request the loop below would pass without having checked anything.
    ASSERT_FALSE(other.ApiRequests().empty());
    // Requests() is used here because ApiRequests() leaves out the token exchange, and the id must
    // not appear there either.
    for (const auto& r : other.Requests()) {
        EXPECT_EQ(r.query.find("userId"), std::string::npos) << r.path;
        EXPECT_EQ((r.path + r.query + r.body).find("secret-ann"), std::string::npos) << r.path;
    }
    // Back on A, the login is still there.
    ASSERT_TRUE(game::NetSettings::UseServer(server.BaseUrl()));
    EXPECT_EQ(LoginManager::CurrentID(), "secret-ann");
}

TEST_F(ArtNetworkingTest, LogoutEndsTheSessionOnTheServerAndDropsTheToken) {
    bool done = false;
    Net().Logout(Completion<void>([&](const engine::Status& s) {
        EXPECT_TRUE(s.ok());
        done = true;
    }));
    RunUntil([&] { return done; });
    ASSERT_EQ(Paths(), std::vector<std::string>{"users/logout"});
    EXPECT_EQ(server.ApiRequests()[0].method, "POST");
    EXPECT_NE(server.ApiRequests()[0].query.find("token="), std::string::npos);
    // The logout needs a session token itself, so one exchange comes before it. ApiRequests() does
    // not list it, which is why Paths() above holds a single entry.
    EXPECT_EQ(server.TokenRequests(), 1);
    // The next request does not use the ended token.
    bool checked = false;
    Net().MarkFeedChecked(Completion<void>([&](const engine::Status&) { checked = true; }));
    RunUntil([&] { return checked; });
    // A second exchange shows that the old token was dropped; had it been kept, the count would
    // still be 1.
    EXPECT_EQ(server.TokenRequests(), 2);
}

TEST_F(ArtNetworkingTest, UnknownUserIsLoggedWithoutCallbackOrSecret) {
    // The server says "no such user" with status 200 and the body "false", so the status alone
    // does not tell.
    Answer("/api/users/byid/", 200, "false");
    LogCapture log;
    bool called = false;
    Net().GetUserData("abcdefsecret", [&](protocol::UserRecord) { called = true; });
    // Nothing calls back in this case, so there is no condition to wait for.
    Settle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "user id doesn't exist: "));
    // The id counts as a secret, so the check goes over all the captured messages and not just the
    // expected one.
    for (auto& e : log.Entries()) EXPECT_EQ(e.message.find("abcdefsecret"), std::string::npos) << e.message;
}

// All the replies have status 200, so the fault can be found only in the body: text that is not
// JSON, JSON that is cut off, or a value of the wrong type. The error callbacks count as calls
// too, so they must also stay silent.
TEST_F(ArtNetworkingTest, MalformedRepliesAreLoggedAndNotDelivered) {
    struct Case {
        const char* path;
        const char* body;
    };
    const Case cases[] = {
        {"/api/users/login", "<html>oops</html>"},
        {"/api/users/byid/", R"({"myPieces": 5})"},
        {"/api/get/files/", R"({"step1": "nope"})"},
        {"/api/get/top/", "{"},
        {"/api/collections/weekly", R"([{"start":"soon"}])"},
        {"/api/piece/id/", "[1,2]"},
        {"/api/playerposition/update", "not json"},
    };
    for (const Case& c : cases) Answer(c.path, 200, c.body);
    LogCapture log;
    int calls = 0;
    ArtNetworking& net = Net();
    net.Login("a", "b", [&](bool, std::optional<protocol::UserRecord>) { ++calls; });
    net.GetUserData("u", [&](protocol::UserRecord) { ++calls; });
    net.LoadNextPageOfFiles([&](protocol::FileListResponse) { ++calls; }, [&] { ++calls; });
    net.LoadTopFiles([&](ArtNetworking::FileList) { ++calls; });
    net.GetWeeklyThemes([&](std::vector<protocol::WeeklyThemeData>) { ++calls; });
    // An array is malformed and calls neither callback, whereas the plain "false" in the test for
    // pieces by id is a proper answer and calls the error one.
    net.GetPieceById("9_9_2", [&](protocol::FileData) { ++calls; }, [&] { ++calls; });
    net.UpdatePlayerPosition("me", {}, {}, "MainScene", [&](auto) { ++calls; });
    Settle();
    EXPECT_EQ(calls, 0);
    // Seven calls with one error each: a reply that was logged twice or not at all would change
    // the sum.
    EXPECT_EQ(log.Count(LogLevel::Error), 7u);
    EXPECT_FALSE(net.posRoutine.IsRunning()) << "a lost reply must not stop later position updates";
}

// A second update made while the first is under way is dropped: it sends no request and its
// callback is not called. Once the first has finished, updates are accepted again, as the last
// part shows.
TEST_F(ArtNetworkingTest, PositionUpdatesRunOneAtATime) {
    Answer("/api/playerposition/update", 200,
           R"({"playerPositions":[{"username":"bob","position":{"x":1,"y":2,"z":3},"rotation":{"x":0,"y":90,"z":0},"locationId":"MainScene","sing":false}]})");
    int calls = 0;
    std::optional<std::vector<protocol::PlayerPosInfo>> got;
    Net().UpdatePlayerPosition("me", {1.5f, 0, -2}, {0, 45, 0}, "MainScene", [&](auto players) {
        ++calls;
        got = players;
    });
    Net().UpdatePlayerPosition("me", {}, {}, "MainScene", [&](auto) { ++calls; });
    Settle();
    // The second callback would have raised this to 2.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got && got->size() == 1);
    EXPECT_EQ((*got)[0].position.y, 2.0f);
    auto api = server.ApiRequests();
    ASSERT_EQ(api.size(), 1u);
    // The report carries the session token, as every API call but the exchange does.
    EXPECT_EQ(api[0].path, "/api/playerposition/update");
    // The token has to be the first query parameter, right after the path.
    EXPECT_EQ(api[0].target.rfind("/api/playerposition/update?token=", 0), 0u) << api[0].target;
    // This test logs nobody in, so no user id is added to the query; the upload test shows the
    // other case.
    EXPECT_EQ(api[0].target.find("userId="), std::string::npos);
    // Compared as text, so the order of the fields and the ".0" on whole numbers are part of what
    // is checked.
    EXPECT_EQ(api[0].body, R"({"username":"me","position":{"x":1.5,"y":0.0,"z":-2.0},"rotation":{"x":0.0,"y":45.0,"z":0.0},"locationId":"MainScene","sing":false})");

    Answer("/api/playerposition/update", 400, "");
    bool refused = false;
    // A refusal does call back, with no list, so the caller can tell it from an empty list of
    // players.
    Net().UpdatePlayerPosition("me", {}, {}, "MainScene", [&](auto players) { refused = !players.has_value(); });
    RunUntil([&] { return refused; });
}

// Makes eleven calls in a row without waiting, checks what changes locally at once, then what
// changes with the reply, and last that each call sent exactly one request.
TEST_F(ArtNetworkingTest, UploadsAndFireAndForgetPaths) {
    protocol::UserRecord me;
    me.id = "uid";
    me.username = "ann";
    // The draft fields are filled so that ClearDraft has something to empty.
    me.draft = "http://img/old.png";
    me.draftPaintingId = "1_1_2";
    LoginManager::LogIn(me);
    // Likes are remembered statically, so one left by an earlier test could make the later
    // AlreadyLiked check pass by itself.
    game::LikedPaintingLog::ResetForNewRun();

    Answer("/api/upload/2/", 200, "55_66_2");
    ArtNetworking& net = Net();
    // The id is made on this side and returned before any reply, so the test can build the
    // expected path from it.
    std::string step1Id = net.SendUnfinishedImage(game::Bytes{1, 2}, nullptr);
    EXPECT_TRUE(protocol::IsValidFileId(step1Id)) << step1Id;
    // Shared, because the upload changes this same object after the call has returned, when the
    // reply arrives.
    auto painting = std::make_shared<protocol::FileData>();
    painting->id = "11_22_2";
    painting->path = "http://img/a.png";
    painting->mainBytes = {9};
    std::string reply;
    net.SendFinishedImage(game::Bytes{3}, painting, [&](const std::string& r) { reply = r; });
    net.SendLike("55_66_2");
    net.SendLike("55_66_2", "uid");
    net.SendReport("55_66_2");
    net.RemoveFromMyPaintings("7_7_2");
    net.RemoveFromMyLikes("uid", "8_8_2");
    net.MarkFeedChecked();
    net.ClearDraft("uid", 1, nullptr);
    net.SendToEasel("12_3_2", 3, nullptr);
    net.SendDraft(game::Bytes{4}, "uid", 2, nullptr);
    // No frames have run since the calls, so the draft and the like below are updated without
    // waiting for the server.
    EXPECT_EQ(LoginManager::UserRecord()->draft, "");
    EXPECT_EQ(LoginManager::UserRecord()->draftPaintingId, "");
    EXPECT_TRUE(game::LikedPaintingLog::AlreadyLiked("55_66_2"));
    // Waits for the one reply the test keeps; Settle then lets the other requests arrive.
    RunUntil([&] { return !reply.empty(); });
    Settle();
    // The server's reply becomes the painting's id, and the path and bytes of the old version are
    // dropped. The request itself still went out under 11_22_2.
    EXPECT_EQ(painting->id, "55_66_2");
    EXPECT_TRUE(painting->path.empty());
    EXPECT_TRUE(painting->mainBytes.empty());

    auto paths = Paths();
    std::sort(paths.begin(), paths.end());
    // Kept in sorted order to match the sorted paths. A report goes out as "dislike", and a like
    // gets a further segment only when a user is given.
    std::vector<std::string> expected{
        "likes/dislike/55_66_2",
        "likes/like/55_66_2",
        "likes/like/55_66_2/uid",
        "piece/deletereferencetouserfrompiece/7_7_2",
        "upload/1/" + step1Id,
        "upload/2/11_22_2",
        "upload/cleardraft/uid/1",
        "upload/draft/uid/2",
        "upload/sendtodraft/uid/12_3_2/3",
        "users/checkedfeed/uid",
        "users/removefromuserlikedpieceids/uid/8_8_2",
    };
    EXPECT_EQ(paths, expected);
    // The leading "&" shows that the user id follows another parameter, the token.
    for (auto& r : server.ApiRequests()) EXPECT_NE(r.query.find("&userId=uid"), std::string::npos) << r.path;
}

// Ids come back from the server and go out again in paths. A painting id that is not in
// the id format never reaches a path (a like could otherwise become any other request);
// user ids and typed ids are escaped, so they stay one path segment.
TEST_F(ArtNetworkingTest, IdsFromRepliesAreCheckedBeforeTheyEnterAPath) {
    // Put into a path unescaped, this id would climb out of its route, and its "?" and "#" would
    // cut the rest off.
    protocol::FileData hostile;
    hostile.id = "../../evil?x=1#";
    Answer("/api/get/hot", 200, protocol::ToJsonText(std::vector<protocol::FileData>{hostile}));
    ArtNetworking& net = Net();
    std::optional<ArtNetworking::FileList> files;
    net.LoadHotFiles([&](ArtNetworking::FileList f) { files = std::move(f); });
    RunUntil([&] { return files.has_value(); });
    ASSERT_EQ(files->size(), 1u);
    const std::string id = (*files)[0].id;
    // Reading the list does not change or reject the id. The check happens when the id is about to
    // be sent.
    ASSERT_EQ(id, hostile.id);
    game::LikedPaintingLog::ResetForNewRun();
    // Taken after the list has arrived, so any growth from here on comes from the calls below.
    size_t before = server.Requests().size();

    using Call = std::function<void(game::Completion<void>)>;
    // Two of the calls complete with a string and the others with nothing. This turns the first
    // kind into the second, so that one loop can run them all: the text is dropped, an error is
    // passed on.
    auto asStatus = [](game::Completion<void> done) {
        return game::Completion<std::string>([done](game::NetReply r) {
            if (r.ok()) done(engine::Status());
            else done(r.error());
        });
    };
    const std::vector<std::pair<std::string, Call>> calls{
        {"like", [&](game::Completion<void> d) { net.SendLike(id, std::nullopt, d); }},
        {"report", [&](game::Completion<void> d) { net.SendReport(id, d); }},
        {"remove", [&](game::Completion<void> d) { net.RemoveFromMyPaintings(id, d); }},
        {"unlike", [&](game::Completion<void> d) { net.RemoveFromMyLikes("uid", id, d); }},
        {"easel", [&](game::Completion<void> d) { net.SendToEasel(id, 1, asStatus(d)); }},
        {"complete", [&](game::Completion<void> d) {
             // Works on a copy, since completing a painting can change the object it is given.
             auto painting = std::make_shared<protocol::FileData>((*files)[0]);
             net.SendFinishedImage(game::Bytes{1}, painting, asStatus(d));
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Made anew for each call, so the message must come from this call and not from an earlier
        // one.
        LogCapture log;
        std::vector<engine::Status> outcomes;
        call(game::Completion<void>([&](engine::Status s) { outcomes.push_back(std::move(s)); }));
        Settle();
        // The completion runs exactly once although no request is made, so a caller waiting on it
        // does not hang.
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_FALSE(outcomes[0].ok());
        EXPECT_EQ(outcomes[0].error().kind, engine::ErrorKind::Invalid);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "not a painting id"));
    }
    EXPECT_EQ(server.Requests().size(), before) << "nothing is sent for a bad id";
    // A good like is remembered at once, so the id check has to come before that step.
    EXPECT_FALSE(game::LikedPaintingLog::AlreadyLiked(id));

    // Text that is not an id of ours stays inside its own segment.
    protocol::UserRecord me;
    me.id = "u/../x?y=1#";
    LoginManager::LogIn(me);
    net.MarkFeedChecked();
    net.GetUserData("a/b?c", [](protocol::UserRecord) {});
    // The last segment is taken up to the end of the text. The query and the fragment are not cut
    // off but escaped into the id.
    net.GetPieceById("https://site/view/9_9_2?x=1#top", [](protocol::FileData) {}, nullptr);
    net.SendLike("5_6_2", std::string("v w/z"));
    Settle();
    auto paths = Paths();
    std::sort(paths.begin(), paths.end());
    // The dots in the user id stay as they are; with the slashes around them turned into "%2F"
    // they no longer form a segment of their own.
    std::vector<std::string> expected{
        "get/hot",
        "likes/like/5_6_2/v%20w%2Fz",
        "piece/id/9_9_2%3Fx%3D1%23top",
        "users/byid/a%2Fb%3Fc",
        "users/checkedfeed/u%2F..%2Fx%3Fy%3D1%23",
    };
    EXPECT_EQ(paths, expected);
}

// A like or report the server did not count ("false") is a refusal, not a success.
TEST_F(ArtNetworkingTest, LikesAndReportsAnsweredFalseAreRefused) {
    ArtNetworking& net = Net();
    struct Case {
        std::string reply;
        bool ok;
    };
    // The quoted form with a line end counts as "false" too, so the reply is not compared as raw
    // text.
    for (const Case& c : {Case{"false", false}, Case{"\"false\"\n", false}, Case{"true", true}}) {
        SCOPED_TRACE(c.reply);
        // This prefix covers both routes, "likes/like/" for likes and "likes/dislike/" for
        // reports.
        Answer("/api/likes/", 200, c.reply);
        std::vector<engine::Status> outcomes;
        auto record = game::Completion<void>([&](engine::Status s) { outcomes.push_back(std::move(s)); });
        net.SendLike("5_6_2", std::nullopt, record);
        net.SendReport("5_6_2", game::Completion<void>([&](engine::Status s) { outcomes.push_back(std::move(s)); }));
        Settle();
        ASSERT_EQ(outcomes.size(), 2u);
        for (const engine::Status& outcome : outcomes) {
            ASSERT_EQ(outcome.ok(), c.ok);
            if (c.ok) continue;
            EXPECT_EQ(outcome.error().kind, engine::ErrorKind::Refused);
            // The request itself succeeded with status 200 and the refusal came from the body, so
            // no failing status is reported.
            EXPECT_EQ(outcome.error().status, 0);
        }
    }
}

TEST_F(ArtNetworkingTest, SendToEaselRefusedReachesTheFailurePathOnly) {
    protocol::UserRecord me;
    me.id = "uid";
    me.username = "ann";
    LoginManager::LogIn(me);
    Answer("/api/upload/sendtodraft/", 404, "false");
    ArtNetworking& net = Net();
    bool succeeded = false;
    std::optional<engine::Error> failure;
    // A plain callback hears of success alone; the Completion in the next call gets either
    // outcome. Both go through the same refused route.
    net.SendToEasel("12_3_2", 3, [&](const std::string&) { succeeded = true; });
    net.SendToEasel("12_3_2", 3, game::Completion<std::string>([&](game::NetReply reply) {
                        if (reply.ok()) succeeded = true;
                        else failure = reply.error();
                    }));
    RunUntil([&] { return failure.has_value(); });
    // The wait above ends with the second call's reply. This gives the first one time to arrive,
    // so that a wrong success would still be noticed.
    Settle();
    EXPECT_FALSE(succeeded);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, engine::ErrorKind::Refused);
    // Here the refusal came with a failing status, which is kept, unlike the 0 for a "false" sent
    // with status 200.
    EXPECT_EQ(failure->status, 404);
}

}  // namespace
