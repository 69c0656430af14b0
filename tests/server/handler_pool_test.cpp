// Slow work (password hashing, uploads, database writes) runs on the handler
// pool, so it never holds up other connections served by the same connection
// thread; cheap replies (the front page, images, cached lists) are answered on
// the connection thread even while every handler thread is busy. A store whose
// e-mail look-up waits at a gate stands in for a slow sign-up, so nothing here
// depends on how fast the machine is.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/http_server.h"
#include "server_test_support.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

// Forwards every call to a real store; FindUserByEmail waits while the gate is shut.
class GatedStorage final : public server::Storage {
public:
    explicit GatedStorage(server::Storage& inner) : inner(inner) {}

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

}  // namespace
}  // namespace servertest
