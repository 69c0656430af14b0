// The request layer against a fake server: the token exchange before the first request
// and whenever the token is (nearly) expired, the query parameters, the status-400 path,
// the single retry with its fresh token, and the rate limiter's spacing.
#include "game/net/net_utility.h"

#include <gtest/gtest.h>

#include "protocol/uri_escape.h"
#include "tests/game/net/net_fixture.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::LoginManager;
using game::NetUtility;
using nettest::NetTest;
using nettest::Reply;
using nettest::Request;

// Takes the token string out of a request's query and splits it into its parts. The token
// parameter must come first. Without a '&' the computed length is far beyond the end of the
// string, so substr takes the rest. The split uses the length of the client's current token, so
// call this before another exchange replaces it.
protocol::TokenStringParts ReadToken(const Request& r) {
    const std::string prefix = "token=";
    EXPECT_EQ(r.query.rfind(prefix, 0), 0u) << r.query;
    std::string value = r.query.substr(prefix.size(), r.query.find('&') - prefix.size());
    std::string tokenString = protocol::DecodeQueryComponent(value).value_or("");
    auto parts = protocol::SplitTokenString(tokenString, NetUtility::token.size());
    EXPECT_TRUE(parts.has_value()) << tokenString;
    return parts.value_or(protocol::TokenStringParts{});
}

// Adds fixed routes to the fake server: "fail" answers 500, "refuse" answers 400, and other paths
// answer 200 with the path echoed in the body, so a test can tell which request a reply belongs
// to.
class NetUtilityTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.SetRoute([](const Request& r) {
            if (r.path == "/api/fail") return Reply{500, "down"};
            if (r.path == "/api/refuse") return Reply{400, "name taken"};
            return Reply{200, "ok " + r.path};
        });
    }
    // Starts a GET on the host and counts its callbacks.
    void StartGet(const std::string& uri) {
        host->StartRoutine(NetUtility::Get(
            uri, [this](const std::string& body) { bodies.push_back(body); }, [this] { ++errors; }));
    }
    // Reply bodies in the order their callbacks ran; tests wait on the size of this list.
    std::vector<std::string> bodies;
    int errors = 0;
};

TEST_F(NetUtilityTest, FirstRequestFetchesTokenAndCarriesIt) {
    StartGet("get/files/0");
    RunUntil([&] { return bodies.size() == 1; });
    auto all = server.Requests();
    // One GET causes two requests: the token exchange and then the GET itself.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].path, "/api/token");
    EXPECT_EQ(all[0].query, "id=" + protocol::EscapeQueryComponent(NetUtility::GameId()));
    EXPECT_TRUE(protocol::IsValidGameId(NetUtility::GameId()));
    EXPECT_EQ(all[1].path, "/api/get/files/0");
    EXPECT_EQ(bodies[0], "ok /api/get/files/0");

    // Logged out: only the token parameter, holding the game id, token and tsMod + sTs.
    EXPECT_EQ(all[1].query.find("userId"), std::string::npos);
    auto parts = ReadToken(all[1]);
    EXPECT_EQ(parts.gameId, NetUtility::GameId());
    EXPECT_EQ(parts.serverToken, "servertoken");
    // The default reply has tsMod 7 and no sTs, which counts as 0, so the sum sent is 7.
    EXPECT_EQ(parts.numberText, "7");
    EXPECT_TRUE(NetUtility::TokenIsValid());

    // A second request reuses the token; a logged-in user adds "&userId=".
    protocol::UserRecord user;
    // The space and the slash make the escaping visible: "u s/er" must arrive as "u+s%2Fer".
    user.id = "u s/er";
    user.username = "ann";
    LoginManager::LogIn(user);
    StartGet("get/files/1");
    RunUntil([&] { return bodies.size() == 2; });
    EXPECT_EQ(server.TokenRequests(), 1);
    EXPECT_EQ(server.Requests().back().query.substr(server.Requests().back().query.find('&')), "&userId=u+s%2Fer");
}

// A token valid for 1500 ms falls inside the two-second margin, so it already counts as expired on
// arrival. The request that fetched it still goes out with it, and the next one runs a second
// exchange.
TEST_F(NetUtilityTest, TokenExpiringWithinTwoSecondsIsRefreshed) {
    server.SetToken("short", 1, 1500);
    StartGet("a");
    RunUntil([&] { return bodies.size() == 1; });
    EXPECT_FALSE(NetUtility::TokenIsValid());
    StartGet("b");
    RunUntil([&] { return bodies.size() == 2; });
    EXPECT_EQ(server.TokenRequests(), 2);

    server.SetToken("long", 1, 60000);
    StartGet("c");
    RunUntil([&] { return bodies.size() == 3; });
    StartGet("d");
    RunUntil([&] { return bodies.size() == 4; });
    // "c" found the short token expired and made the third exchange; "d" reused the 60-second
    // token, so the count stays at 3.
    EXPECT_EQ(server.TokenRequests(), 3);
}

TEST_F(NetUtilityTest, TokenReplyFields) {
    struct Case {
        std::optional<int64_t> sTs;
        bool quoted;
        int64_t expectSTs;
    };
    // The reply is accepted with or without surrounding quotes, and a missing sTs is stored as 0.
    // The reset at the top of each turn keeps the values of the previous case from passing for new
    // ones.
    for (const Case& c : {Case{std::nullopt, true, 0}, Case{std::nullopt, false, 0}, Case{40, true, 40}}) {
        NetUtility::ResetForNewRun();
        protocol::TokenReply reply{"tk", 5, NetUtility::NowMilliseconds() + 60000, c.sTs};
        std::string body = protocol::EncodeTokenReply(reply);
        server.SetRawTokenBody(c.quoted ? "\"" + body + "\"" : body);
        bool done = false;
        // The flag is passed as a parameter and not captured. A coroutine copies its parameters
        // into its own frame, but captures stay in the lambda object, which is gone at the end of
        // this statement while the routine resumes in later frames.
        host->StartRoutine([](bool* flag) -> engine::Routine {
            co_await NetUtility::ResetToken();
            *flag = true;
        }(&done));
        RunUntil([&] { return done; });
        EXPECT_EQ(NetUtility::token, "tk");
        EXPECT_EQ(NetUtility::tsMod, 5);
        EXPECT_EQ(NetUtility::validUntil, reply.validUntil);
        EXPECT_EQ(NetUtility::sTs, c.expectSTs);
    }

    // Not Base64, or without an expiry: logged, and the old token stays.
    for (const std::string& bad : std::vector<std::string>{"%%%", protocol::Base64Encode("tk|-|-|5")}) {
        LogCapture log;
        int64_t before = NetUtility::validUntil;
        server.SetRawTokenBody(bad);
        bool done = false;
        host->StartRoutine([](bool* flag) -> engine::Routine {
            co_await NetUtility::ResetToken();
            *flag = true;
        }(&done));
        // The routine must also finish after a bad reply; otherwise the request waiting on the
        // exchange would hang.
        RunUntil([&] { return done; });
        EXPECT_EQ(NetUtility::validUntil, before);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "token?id=")) << bad;
    }
}

// A 400 is treated as the server's answer: the callback gets false and the reply body, the token
// stays valid, and no retry follows. It is still logged as an error.
TEST_F(NetUtilityTest, PostRefusedWith400CallsBackOnceAndKeepsToken) {
    LogCapture log;
    std::vector<std::pair<bool, std::string>> results;
    host->StartRoutine(NetUtility::Post("refuse", {{"username", "ann"}, {"email", "a@b.c"}},
                                        [&](bool ok, const std::string& body) { results.emplace_back(ok, body); }));
    RunUntil([&] { return !results.empty(); });
    // The result is already in; the extra frames give a second callback or a retry the chance to
    // show up.
    Settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].first);
    EXPECT_EQ(results[0].second, "name taken");
    EXPECT_TRUE(NetUtility::TokenIsValid());
    EXPECT_EQ(server.ApiRequests().size(), 1u);
    // Fields are sent in the order given, and the '@' is escaped as %40.
    EXPECT_EQ(server.ApiRequests()[0].body, "username=ann&email=a%40b.c");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refuse: HTTP Error: "));
}

// A refusal that says when to come back carries the wait in whole seconds, so a screen
// can tell the player when to try again; a missing or unreadable header carries none.
TEST_F(NetUtilityTest, ARefusalCarriesItsRetryAfterSeconds) {
    // Leading space is accepted, text that is not a number gives 0, and a huge value is capped at
    // one day: 99999999999 becomes 24 * 60 * 60 = 86400.
    const struct {
        const char* header;  // nullptr: no Retry-After at all
        int seconds;
    } cases[] = {{"90", 90}, {" 5", 5}, {nullptr, 0}, {"soon", 0}, {"99999999999", 24 * 60 * 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header ? c.header : "(none)");
        // The route refers to the current case, so it is replaced on each turn before that turn's
        // request starts.
        server.SetRoute([&c](const Request&) {
            Reply r{429, "too many failed logins, try again later"};
            if (c.header) r.headers.emplace_back("Retry-After", c.header);
            return r;
        });
        std::optional<game::NetReply> reply;
        host->StartRoutine(NetUtility::Send(game::NetRequest::Form("users/login", {{"email", "a@b.c"}}),
                                            game::Completion<std::string>([&](game::NetReply r) { reply = r; })));
        RunUntil([&] { return reply.has_value(); });
        ASSERT_FALSE(reply->ok());
        EXPECT_EQ(reply->error().status, 429);
        EXPECT_EQ(reply->error().retryAfterSeconds, c.seconds);
        EXPECT_EQ(reply->error().message, "too many failed logins, try again later");
    }
}

// The first failure also discards the token, so the retry runs a new exchange before it. The error
// callback comes once, after the second failure, and not once per attempt.
TEST_F(NetUtilityTest, GetFailingTwiceRetriesOnceWithNewTokenThenReportsError) {
    LogCapture log;
    StartGet("fail");
    RunUntil([&] { return errors > 0; });
    Settle();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(bodies.empty());
    auto all = server.Requests();
    ASSERT_EQ(all.size(), 4u);  // token, attempt, token again, retry
    EXPECT_EQ(all[0].path, "/api/token");
    EXPECT_EQ(all[1].path, "/api/fail");
    EXPECT_EQ(all[2].path, "/api/token");
    EXPECT_EQ(all[3].path, "/api/fail");
    // Both attempts write their own error line, although the caller hears of the failure once.
    size_t httpErrors = 0;
    for (auto& e : log.Entries()) httpErrors += e.message.find("fail: HTTP Error: ") != std::string::npos;
    EXPECT_EQ(httpErrors, 2u);
    // The failed retry leaves the token marked as expired too, so the next request that needs one
    // starts with a new exchange.
    EXPECT_EQ(NetUtility::validUntil, -1);
}

// After the retry fails too, these three kinds of post end without calling back, so a caller that
// waits for its callback gets no sign of the failure.
TEST_F(NetUtilityTest, FailedPostsReportNothing) {
    LogCapture log;
    int calls = 0;
    host->StartRoutine(NetUtility::Post("fail", {}, [&](bool, const std::string&) { ++calls; }));
    host->StartRoutine(NetUtility::PostPNGData("fail", {1, 2, 3}, [&](const std::string&) { ++calls; }));
    host->StartRoutine(NetUtility::PostJson("fail", "{}", [&](bool, const std::string&) { ++calls; }));
    // There is no callback to wait for, so the test runs until the client and the routines are
    // idle.
    Settle();
    EXPECT_EQ(calls, 0);
    // Three posts with two attempts each make six; token exchanges are left out of this count.
    EXPECT_EQ(server.ApiRequests().size(), 6u);  // each tried twice
}

TEST_F(NetUtilityTest, ANotFoundThatIsAnAnswerIsNeitherLoggedNorRetried) {
    server.SetRoute([](const nettest::Request&) { return nettest::Reply{404, "none here"}; });
    LogCapture log;
    std::optional<engine::Result<std::string>> reply;
    game::NetRequest request = game::NetRequest::Get("strokelog/1_2_2");
    // With this flag a 404 reaches the completion as an error with its status, but it is not
    // logged and not sent again. Without it, a missing item would be handled like a failed
    // request.
    request.notFoundIsAnswer = true;
    host->StartRoutine(
        NetUtility::Send(request, game::Completion<std::string>([&](engine::Result<std::string> r) { reply = r; })));
    Settle();
    ASSERT_TRUE(reply && !reply->ok());
    EXPECT_EQ(reply->error().status, 404);
    EXPECT_EQ(server.ApiRequests().size(), 1u) << "asked once";
    EXPECT_FALSE(log.Contains(LogLevel::Error, "strokelog"));
}

TEST_F(NetUtilityTest, ConnectionErrorIsLoggedAndRetried) {
    // Replaces the fake server's address with a loopback port where no server is expected, so the
    // requests fail without any HTTP status.
    game::NetSettings::UseServer("http://127.0.0.1:1/");
    LogCapture log;
    int calls = 0;
    host->StartRoutine(NetUtility::Post("users/login", {}, [&](bool, const std::string&) { ++calls; }));
    Settle();
    EXPECT_EQ(calls, 0);
    // A failure without a status is logged as "Error: ", while a reply with a bad status is logged
    // as "HTTP Error: ".
    EXPECT_TRUE(log.Contains(LogLevel::Error, "users/login: Error: "));
    // The token exchange fails first and is logged on its own; the post is attempted all the same,
    // as the line above shows.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "token?id="));
}

TEST_F(NetUtilityTest, PostJsonCarriesNoQueryAndNeedsNoToken) {
    bool done = false;
    std::string got;
    host->StartRoutine(NetUtility::PostJson("playerposition/update", R"({"username":"a"})", [&](bool ok, const std::string& body) {
        EXPECT_TRUE(ok);
        got = body;
        done = true;
    }));
    RunUntil([&] { return done; });
    auto all = server.Requests();
    // The single request shows that no token exchange took place, and comparing the whole target
    // below shows that no query was added.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].target, "/api/playerposition/update");
    EXPECT_EQ(all[0].Header("content-type"), "application/json");
    EXPECT_EQ(all[0].body, R"({"username":"a"})");
    EXPECT_EQ(got, "ok /api/playerposition/update");
}

TEST_F(NetUtilityTest, JsonWithTokenCarriesTheTokenButLeavesTheLimiterAlone) {
    std::string got;
    auto send = [&] {
        // Clearing the last reply makes the wait below depend on the new one. A failure stores
        // "failed", which ends the wait as well and is then caught by the comparison.
        got.clear();
        host->StartRoutine(NetUtility::Send(game::NetRequest::JsonWithToken("playerposition/update", R"({"username":"a"})"),
                                            game::Completion<std::string>([&](game::NetReply reply) {
                                                got = reply.ok() ? *reply : "failed";
                                            })));
        RunUntil([&] { return !got.empty(); });
    };
    send();
    send();
    EXPECT_EQ(got, "ok /api/playerposition/update");
    auto all = server.Requests();
    ASSERT_EQ(all.size(), 3u);  // one token exchange, then both reports with it
    EXPECT_EQ(all[0].path, "/api/token");
    for (size_t i = 1; i < 3; ++i) {
        // Both reports must carry the same parameter, because the single exchange left one token
        // in use for both.
        EXPECT_EQ(all[i].target, "/api/playerposition/update" + NetUtility::GetTokenParam());
        EXPECT_EQ(all[i].Header("content-type"), "application/json");
        EXPECT_EQ(all[i].body, R"({"username":"a"})");
    }
    // The limiter keeps one entry for each request it counted. Three requests went out, so the two
    // reports were not counted and cannot delay ordinary requests.
    EXPECT_EQ(NetUtility::limiter.recentRequestTimes.size(), 1u);  // the exchange only
}

TEST_F(NetUtilityTest, PngUploadSendsRawBytesAndShowsTheBanner) {
    std::vector<std::string> banner;
    // The banner stands for its host: bound to it, it goes with the test's engine.
    NetUtility::uploadStarted.Add(engine::Ref<nettest::Host>(host), [&] { banner.push_back("uploading"); });
    NetUtility::uploadCompleted.Add(engine::Ref<nettest::Host>(host), [&] { banner.push_back("complete"); });
    std::string reply;
    // The zero byte and the 255 would show a body that was cut at a null or escaped as text.
    game::Bytes png{0x89, 'P', 'N', 'G', 0, 255};
    host->StartRoutine(NetUtility::PostPNGData("upload/1/5_6_2", png, [&](const std::string& body) { reply = body; }));
    RunUntil([&] { return !reply.empty(); });
    auto api = server.ApiRequests();
    ASSERT_EQ(api.size(), 1u);
    EXPECT_EQ(api[0].body, std::string(png.begin(), png.end()));
    // The content type says form data although the body is the bare image bytes; the test fixes
    // exactly this pair.
    EXPECT_EQ(api[0].Header("content-type"), "application/x-www-form-urlencoded");
    // Each event fires once, start before completion, for one successful upload.
    EXPECT_EQ(banner, (std::vector<std::string>{"uploading", "complete"}));
}

TEST_F(NetUtilityTest, RequestsStartedTogetherLeaveAtLeast50msApart) {
    for (int i = 0; i < 4; ++i) StartGet("r" + std::to_string(i));
    RunUntil([&] { return bodies.size() == 4; });
    const auto& times = NetUtility::limiter.recentRequestTimes;
    // All four found no token, so each ran its own exchange first: eight requests in all.
    ASSERT_EQ(times.size(), 8u);
    EXPECT_EQ(server.TokenRequests(), 4);
    // The small tolerance absorbs float rounding when two nearby times are subtracted.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.05f - 1e-4f);
}

TEST_F(NetUtilityTest, StoppedRoutineNeverCallsBack) {
    server.SetRoute([](const Request&) {
        // The server holds its reply for 200 ms of real time, independent of the manual frame
        // clock, so the request is still open when its host is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return Reply{200, "late"};
    });
    // A separate object is used so that the fixture's own host survives the destruction.
    auto* other = engine::GameObject::Create("Short-lived")->AddComponent<nettest::Host>();
    other->StartRoutine(NetUtility::Get("slow", [&](const std::string& b) { bodies.push_back(b); }, [&] { ++errors; }));
    // Waits until the token exchange is over and the slow GET has reached the server while still
    // pending, so that the destruction hits a request that is really under way.
    RunUntil([&] { return client.PendingCount() == 1 && server.TokenRequests() == 1 && server.Requests().size() == 2; });
    engine::Object::Destroy(other->gameObject());
    Step();
    EXPECT_EQ(client.PendingCount(), 0u);  // the request went with its routine
    Step(1.0 / 60.0, 30);
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(errors, 0);
}

TEST(RequestRateLimiter, SpacingAndSixtySecondWindow) {
    float now = 10.0f;
    // The limiter reads its time through this callback, so the test moves time by assigning to
    // `now`; no engine or frame is needed.
    game::RequestRateLimiter limiter([&] { return now; });
    EXPECT_TRUE(limiter.CanMakeRequest());
    limiter.RequestMade();
    // 0.049 s after a request is too soon; another 0.002 s makes 0.051 s, just past the 0.05 s
    // spacing.
    now += 0.049f;
    EXPECT_FALSE(limiter.CanMakeRequest());
    now += 0.002f;
    EXPECT_TRUE(limiter.CanMakeRequest());

    // Together with the first request this makes 50, spaced 0.1 s apart so that the minimum
    // spacing does not get in the way.
    for (int i = 1; i < 50; ++i) {
        now += 0.1f;
        ASSERT_TRUE(limiter.CanMakeRequest()) << i;
        limiter.RequestMade();
    }
    // The spacing is satisfied again, so the refusal below can come from the limit of 50 in the
    // window alone.
    now += 0.1f;
    EXPECT_FALSE(limiter.CanMakeRequest()) << "the 51st request within 60 s must wait";
    // The first request was made at 10.0. At 70.0 it is exactly 60 s old and still counts; at
    // 70.01 it has left the window.
    now = 10.0f + 60.0f;
    EXPECT_FALSE(limiter.CanMakeRequest()) << "the oldest is exactly 60 s old, not more";
    now = 10.0f + 60.01f;
    EXPECT_TRUE(limiter.CanMakeRequest());
    // CanMakeRequest itself removes expired entries: 50 minus the oldest leaves 49, and no new
    // request was recorded.
    EXPECT_EQ(limiter.recentRequestTimes.size(), 49u);
}

}  // namespace
