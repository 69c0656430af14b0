// Slow work (password hashing, uploads, database writes) runs on the handler
// pool, so it never holds up other connections served by the same connection
// thread; cheap replies (the front page, images, cached lists) are answered on
// the connection thread even while every handler thread is busy. A store whose
// e-mail look-up waits at a gate stands in for a slow sign-up, so nothing here
// depends on how fast the machine is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/http_server.h"
#include "server/sql_connection.h"
#include "server_test_support.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

// Forwards every call to a real store; FindUserByEmail waits while the gate is
// shut, and while likes are held AddLikeThen keeps each like's completion for
// the test to give (or drop) as a writer would after its commit.
class GatedStorage final : public server::Storage {
public:
    explicit GatedStorage(server::Storage& inner) : inner(inner) {}

    struct HeldLike {
        std::string paintingId;
        LikeDone done;
    };
    void HoldLikes() {
        std::lock_guard lock(mutex);
        holdLikes = true;
    }
    // Waits (generously) until `count` likes are held and hands them over.
    std::vector<HeldLike> TakeHeldLikes(size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 60s, [&] { return heldLikes.size() >= count; });
        return std::exchange(heldLikes, {});
    }
    // Drops the completions still held: their replies must go out all the same.
    void DropHeldLikes() {
        std::vector<HeldLike> dropped;
        std::lock_guard lock(mutex);
        holdLikes = false;
        dropped.swap(heldLikes);
    }

    void Shut() {
        std::lock_guard lock(mutex);
        shut = true;
    }
    void Open() {
        std::lock_guard lock(mutex);
        shut = false;
        changed.notify_all();
    }
    // Waits (generously) until a call is held at the gate.
    bool WaitUntilHeld() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, [&] { return held > 0; });
    }

    std::string EngineName() const override { return inner.EngineName(); }
    void CreateSession(const server::SessionRow& s) override { inner.CreateSession(s); }
    std::optional<server::SessionRow> FindSession(const std::string& h) override { return inner.FindSession(h); }
    void BindSession(const std::string& h, const std::string& u) override { inner.BindSession(h, u); }
    void DeleteExpiredSessions(int64_t b) override { inner.DeleteExpiredSessions(b); }
    void DeleteSession(const std::string& h) override { inner.DeleteSession(h); }
    server::InsertResult CreateUser(server::UserRow& u) override { return inner.CreateUser(u); }
    std::string HashUserId(const std::string& id) const override { return inner.HashUserId(id); }
    void SealUserId(const std::string& u, const std::string& s) override { inner.SealUserId(u, s); }
    std::optional<server::UserRow> FindUserById(const std::string& id) override { return inner.FindUserById(id); }
    std::optional<server::UserRow> FindUserByEmail(const std::string& email) override {
        {
            std::unique_lock lock(mutex);
            ++held;
            changed.notify_all();
            changed.wait(lock, [&] { return !shut; });
            --held;
        }
        return inner.FindUserByEmail(email);
    }
    std::optional<server::UserRow> FindUserByUsername(const std::string& n) override {
        return inner.FindUserByUsername(n);
    }
    void SetLastCheckedFeed(const std::string& u, int64_t w) override { inner.SetLastCheckedFeed(u, w); }
    void RecordLoginFailure(const std::string& k, int64_t w) override { inner.RecordLoginFailure(k, w); }
    std::vector<int64_t> LoginFailuresSince(const std::string& k, int64_t s) override {
        return inner.LoginFailuresSince(k, s);
    }
    void ClearLoginFailures(const std::string& k) override { inner.ClearLoginFailures(k); }
    void PruneLoginFailures(int64_t b) override { inner.PruneLoginFailures(b); }
    server::LoginAttempt ReserveLoginAttempt(const std::string& k, int64_t n, int64_t w, int l) override {
        return inner.ReserveLoginAttempt(k, n, w, l);
    }
    void ReleaseLoginAttempt(const std::string& k) override { inner.ReleaseLoginAttempt(k); }
    void ClearLoginAttempts(const std::string& k) override { inner.ClearLoginAttempts(k); }
    void PruneLoginAttempts(int64_t b) override { inner.PruneLoginAttempts(b); }
    server::InsertResult InsertPainting(const server::PaintingRow& p) override { return inner.InsertPainting(p); }
    std::optional<server::PaintingRow> GetPainting(const std::string& id) override { return inner.GetPainting(id); }
    std::vector<server::PaintingRow> GetPaintings(const std::vector<std::string>& ids) override {
        return inner.GetPaintings(ids);
    }
    std::vector<server::PaintingRow> ListPaintings(const server::PaintingQuery& q) override {
        return inner.ListPaintings(q);
    }
    std::vector<server::PaintingRow> PaintingsOfUser(const std::string& u, int l) override {
        return inner.PaintingsOfUser(u, l);
    }
    int64_t CountPaintings() override { return inner.CountPaintings(); }
    bool RemoveCreator(const std::string& p, const std::string& u) override { return inner.RemoveCreator(p, u); }
    server::VoteResult AddLike(const std::string& p, const std::string& v, const std::string& u, int64_t w) override {
        return inner.AddLike(p, v, u, w);
    }
    void AddLikeThen(const std::string& p, const std::string& v, const std::string& u, int64_t w,
                     LikeDone done) override {
        {
            std::lock_guard lock(mutex);
            if (holdLikes) {
                heldLikes.push_back({p, std::move(done)});
                changed.notify_all();
                return;
            }
        }
        inner.AddLikeThen(p, v, u, w, std::move(done));
    }
    server::VoteResult AddReport(const std::string& p, const std::string& v, server::Reporter r, int64_t w,
                                 int h) override {
        return inner.AddReport(p, v, r, w, h);
    }
    std::vector<server::PaintingRow> LikedPaintings(const std::string& u, int l) override {
        return inner.LikedPaintings(u, l);
    }
    bool RemoveFromLikes(const std::string& u, const std::string& p) override { return inner.RemoveFromLikes(u, p); }
    std::vector<server::FeedRow> ActivityFeed(const std::string& u, int l) override {
        return inner.ActivityFeed(u, l);
    }
    std::vector<server::DraftRow> Drafts(const std::string& u) override { return inner.Drafts(u); }
    server::DraftRow SaveDraft(const std::string& u, int s, const std::string& h, const std::optional<std::string>& p,
                               const std::string& k, int64_t w) override {
        return inner.SaveDraft(u, s, h, p, k, w);
    }
    void ClearDraft(const std::string& u, int s, const std::string& k, int64_t w) override {
        inner.ClearDraft(u, s, k, w);
    }
    server::InsertResult AddStrokeLog(const std::string& id, const std::string& h, int64_t when) override {
        return inner.AddStrokeLog(id, h, when);
    }
    std::optional<std::string> StrokeLogOf(const std::string& id) override { return inner.StrokeLogOf(id); }
    bool ImageReferenced(const std::string& h) override { return inner.ImageReferenced(h); }
    std::vector<std::string> ReferencedImages() override { return inner.ReferencedImages(); }
    std::optional<std::string> DraftImage(const std::string& k) override { return inner.DraftImage(k); }
    server::InsertResult AddTheme(const server::ThemeRow& t) override { return inner.AddTheme(t); }
    std::vector<server::ThemeRow> Themes() override { return inner.Themes(); }
    std::optional<server::ThemeRow> FindTheme(const std::string& id) override { return inner.FindTheme(id); }
    std::vector<server::PaintingRow> HiddenPaintings() override { return inner.HiddenPaintings(); }
    std::vector<server::PaintingRow> ReportedPaintings() override { return inner.ReportedPaintings(); }
    bool RestorePainting(const std::string& id) override { return inner.RestorePainting(id); }
    std::string IntegrityCheck() override { return inner.IntegrityCheck(); }

private:
    server::Storage& inner;
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    int held = 0;
    bool holdLikes = false;
    std::vector<HeldLike> heldLikes;
};

// Lets go of held likes when the test leaves, however it leaves, so no reply
// stays parked. Declared after the test's threads, so it goes before they are joined.
struct LikeReleaser {
    GatedStorage& gate;
    ~LikeReleaser() { gate.DropHeldLikes(); }
};

// Opens the gate when the test leaves, however it leaves, so no thread stays held.
// Declared after the test's threads (std::jthread), so it opens before they are joined.
struct GateOpener {
    GatedStorage& gate;
    ~GateOpener() { gate.Open(); }
};

class HandlerPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = MakeStorage(Engine::Sqlite, dir.Path());
        gated = std::make_unique<GatedStorage>(*store);
    }

    // One connection thread and `handlerThreads` handler threads; the clock stands
    // still, so a cached list stays fresh however slow the machine is.
    std::unique_ptr<LoopbackServer> Serve(int handlerThreads) {
        server::ServerConfig config = FastConfig();
        config.handlerThreads = handlerThreads;
        return std::make_unique<LoopbackServer>(*gated, dir.Path(), config, [] { return int64_t{1'700'000'000'000}; },
                                                1);
    }

    TempDir dir;
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<GatedStorage> gated;
};

TEST_F(HandlerPoolTest, FastRepliesAreNotHeldUpBySlowHandlersOnTheSameThread) {
    auto server = Serve(2);
    GameClient fast(server->Port());
    GameClient slow(server->Port());
    ASSERT_TRUE(slow.FetchToken());
    HttpReply list = fast.Get("get/top/0");
    ASSERT_EQ(list.status, 200);

    gated->Shut();
    std::atomic<bool> slowDone{false};
    HttpReply slowReply;
    std::jthread signUp([&] {
        slowReply = slow.SignUp("slowpoke", "slow@example.com", "a long password");
        slowDone = true;
    });
    GateOpener opener{*gated};
    ASSERT_TRUE(gated->WaitUntilHeld());

    // Answered on the connection thread, from a handler thread and from the cache
    // while the sign-up is still held: none waits for it.
    HttpReply front = HttpRequest(server->Port(), "GET", "/");
    HttpReply weekly = fast.Get("collections/weekly");
    HttpReply cached = fast.Get("get/top/0");
    EXPECT_FALSE(slowDone.load());
    EXPECT_EQ(front.status, 200);
    EXPECT_EQ(weekly.status, 200);
    EXPECT_EQ(weekly.body, "[]");
    EXPECT_EQ(cached.status, 200);
    EXPECT_EQ(cached.body, list.body);

    gated->Open();
    signUp.join();
    EXPECT_TRUE(slowDone.load());
    EXPECT_EQ(slowReply.status, 200) << slowReply.body;
    EXPECT_EQ(slowReply.body.find("\"username\":\"slowpoke\"") != std::string::npos, true) << slowReply.body;
}

TEST_F(HandlerPoolTest, CachedListsAndTheFrontPageNeedNoHandlerThread) {
    auto server = Serve(1);
    GameClient fast(server->Port());
    GameClient slow(server->Port());
    ASSERT_TRUE(slow.FetchToken());
    HttpReply list = fast.Get("get/files/0");
    ASSERT_EQ(list.status, 200);

    gated->Shut();
    HttpReply slowReply;
    std::jthread login([&] { slowReply = slow.LogIn("nobody@example.com", "whatever it is"); });
    GateOpener opener{*gated};
    ASSERT_TRUE(gated->WaitUntilHeld());

    // The only handler thread is held: these are answered without one.
    EXPECT_EQ(HttpRequest(server->Port(), "GET", "/").status, 200);
    HttpReply cached = fast.Get("get/files/0");
    EXPECT_EQ(cached.status, 200);
    EXPECT_EQ(cached.body, list.body);
    EXPECT_EQ(HttpRequest(server->Port(), "GET", "/images/" + std::string(64, 'a') + ".png").status, 404);

    gated->Open();
    login.join();
    EXPECT_EQ(slowReply.status, 400);
    EXPECT_EQ(slowReply.body, "unrecognized email/password");
}

TEST_F(HandlerPoolTest, PipelinedRepliesKeepTheirOrderWhenTheFirstIsSlow) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    auto server = Serve(2);
    GameClient client(server->Port());
    ASSERT_TRUE(client.FetchToken());
    gated->Shut();
    GateOpener opener{*gated};

    boost::asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(60s);
    stream.connect({boost::asio::ip::make_address("127.0.0.1"), server->Port()});
    std::string form = "email=nobody%40example.com&password=whatever";
    std::string pipelined = "POST /api/users/login" + client.Params() +
                            " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form +
                            "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    boost::asio::write(stream.socket(), boost::asio::buffer(pipelined));
    ASSERT_TRUE(gated->WaitUntilHeld());
    // Time for a reply that jumped the queue to show up first.
    std::this_thread::sleep_for(50ms);
    gated->Open();

    beast::flat_buffer buffer;
    http::response<http::string_body> first, second;
    http::read(stream, buffer, first);
    http::read(stream, buffer, second);
    EXPECT_EQ(first.result_int(), 400u);
    EXPECT_EQ(first.body(), "unrecognized email/password");
    EXPECT_EQ(second.result_int(), 200u);
    EXPECT_NE(second.body().find("Overpaint server"), std::string::npos);
}

TEST_F(HandlerPoolTest, StoppingWaitsForHandlersAtWork) {
    auto server = Serve(1);
    GameClient slow(server->Port());
    ASSERT_TRUE(slow.FetchToken());
    gated->Shut();
    std::jthread login([&] { slow.LogIn("nobody@example.com", "whatever it is"); });
    std::atomic<bool> stopped{false};
    std::jthread stopper;
    GateOpener opener{*gated};
    ASSERT_TRUE(gated->WaitUntilHeld());

    stopper = std::jthread([&] {
        server.reset();
        stopped = true;
    });
    // The held handler uses the server; stopping must not pull it away from under it.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(stopped.load());
    gated->Open();
    stopper.join();
    login.join();
    EXPECT_TRUE(stopped.load());
}

// A like waiting for its commit holds no handler thread: with one handler
// thread, a dozen wait at once. Each reply reaches the connection that asked
// for it whatever order the commits finish in; a failed write is answered with
// an error, never a success; a completion the store drops is still answered.
TEST_F(HandlerPoolTest, LikesWaitingForTheirCommitHoldNoHandlerThreadAndEachReplyFindsItsConnection) {
    enum class Outcome { Counted, Repeated, Failed, Dropped };
    struct Case {
        std::string id;
        Outcome outcome;
        int status;
        std::string body;
    };
    const Case kinds[] = {{"", Outcome::Counted, 200, "true"},
                          {"", Outcome::Repeated, 200, "false"},
                          {"", Outcome::Failed, 500, "internal error"},
                          {"", Outcome::Dropped, 500, "internal error"}};
    std::vector<Case> cases;
    for (int i = 0; i < 12; ++i) {
        cases.push_back(kinds[i % 4]);
        cases.back().id = std::to_string(100 + i) + "_7_2";
    }
    auto server = Serve(1);
    std::vector<std::unique_ptr<GameClient>> clients;
    for (size_t i = 0; i < cases.size(); ++i) {
        clients.push_back(std::make_unique<GameClient>(server->Port()));
        ASSERT_TRUE(clients.back()->FetchToken());
    }
    gated->HoldLikes();
    std::vector<HttpReply> replies(cases.size());
    {
        std::vector<std::jthread> likers;
        LikeReleaser releaser{*gated};
        for (size_t i = 0; i < cases.size(); ++i)
            likers.emplace_back([&, i] { replies[i] = clients[i]->Get("likes/like/" + cases[i].id); });
        auto held = gated->TakeHeldLikes(cases.size());
        ASSERT_EQ(held.size(), cases.size()) << "likes waited for the one handler thread";
        // Told last to first, from a thread of the store's as a writer would.
        std::thread writer([&] {
            for (auto it = held.rbegin(); it != held.rend(); ++it) {
                auto c = std::find_if(cases.begin(), cases.end(),
                                      [&](const Case& k) { return k.id == it->paintingId; });
                if (c == cases.end()) continue;
                auto done = std::move(it->done);
                if (c->outcome == Outcome::Counted) done(server::VoteResult{true, 1, false, false}, nullptr);
                if (c->outcome == Outcome::Repeated) done(server::VoteResult{false, 1, false, true}, nullptr);
                // A failed write may have set its result before it threw: the error wins.
                if (c->outcome == Outcome::Failed)
                    done(server::VoteResult{true, 1, false, false},
                         std::make_exception_ptr(server::SqlError("disk gone", false)));
            }
        });
        writer.join();
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(replies[i].status, cases[i].status);
        EXPECT_EQ(replies[i].body, cases[i].body);
    }
}

// Stopping waits for replies parked until their commit, so a commit that ends
// after the stop began hands its reply to connection threads still there.
TEST_F(HandlerPoolTest, StoppingWaitsForLikesWaitingForTheirCommit) {
    auto server = Serve(1);
    GameClient liker(server->Port());
    ASSERT_TRUE(liker.FetchToken());
    gated->HoldLikes();
    std::jthread like([&] { liker.Get("likes/like/100_7_2"); });
    std::atomic<bool> stopped{false};
    std::jthread stopper;
    LikeReleaser releaser{*gated};
    auto held = gated->TakeHeldLikes(1);
    ASSERT_EQ(held.size(), 1u);

    stopper = std::jthread([&] {
        server.reset();
        stopped = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(stopped.load());
    {
        // Told and let go, as the store's writer does.
        auto done = std::move(held[0].done);
        done(server::VoteResult{true, 1, false, false}, nullptr);
    }
    stopper.join();
    like.join();
    EXPECT_TRUE(stopped.load());
}

}  // namespace
}  // namespace servertest
