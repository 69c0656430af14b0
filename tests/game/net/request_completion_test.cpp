// Every server request completes exactly once, and says how it ended: the reply, or a
// refusal with its HTTP status (also after the retry, and the server's "false"), no answer
// at all, a reply that does not read, or cancellation by shutdown or by the host's end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/game/net/net_fixture.h"
#include "tests/support/loopback_port.h"

namespace {

using engine::ErrorKind;
using game::ArtNetworking;
using game::Completion;
using game::NetReply;
using game::NetRequest;
using game::NetUtility;
using nettest::NetTest;
using nettest::Reply;
using nettest::Request;

// Every completion a call made, in order.
template <class T>
struct Recorder {
    // A list and not a single slot, so that a second completion shows up as a wrong size instead
    // of overwriting the first.
    std::vector<engine::Result<T>> results;
    // The completion keeps a pointer to this recorder, so the recorder must outlive each
    // completion taken from it. That includes ones that are never called, since dropping them
    // reports as well.
    Completion<T> Take() {
        return Completion<T>([this](engine::Result<T> r) { results.push_back(std::move(r)); });
    }
};

class RequestCompletionTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server.SetRoute([](const Request& r) {
            if (r.path == "/api/fail") return Reply{500, "down"};
            if (r.path == "/api/refuse") return Reply{400, "name taken"};
            if (r.path == "/api/slow") {
                // Keeps the request in flight long enough for the cancellation tests to act before
                // the reply arrives.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return Reply{200, "late"};
            }
            // The status is 200 here, but for these two lookups the body "false" is the server's
            // way of refusing, and callers must see it as such.
            if (r.path.rfind("/api/piece/id/", 0) == 0 || r.path.rfind("/api/users/byid/", 0) == 0)
                return Reply{200, "false"};
            // Well-formed JSON whose start cannot be read as a date, so the request itself
            // succeeds and the failure comes from reading the reply.
            if (r.path == "/api/collections/weekly") return Reply{200, "[{\"start\": \"soon\"}]"};
            return Reply{200, "ok " + r.path};
        });
    }
    // Asks for a port that is free at that moment, so a connection to it finds nobody listening.
    static std::string UnusedServer() {
        return "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/";
    }
};

TEST_F(RequestCompletionTest, EachRequestCompletesOnceWithItsOutcome) {
    struct Case {
        NetRequest request;
        bool ok;
        ErrorKind kind;    // when not ok
        int status;        // of the refusal
        std::string text;  // the reply, or the refusal's message
        size_t attempts;   // requests the server saw
    };
    // The attempts column holds the retry rule. A GET is sent again after a 400 as well as a 500.
    // A form or JSON request is sent again after a 500, but a 400 is final. A PNG upload is
    // likewise repeated after a 500. Where there is a second attempt, only its outcome is
    // reported.
    const std::vector<Case> cases{
        {NetRequest::Get("ok"), true, {}, 0, "ok /api/ok", 1},
        {NetRequest::Get("fail"), false, ErrorKind::Refused, 500, "down", 2},
        {NetRequest::Get("refuse"), false, ErrorKind::Refused, 400, "name taken", 2},
        {NetRequest::Form("refuse", {{"username", "ann"}}), false, ErrorKind::Refused, 400, "name taken", 1},
        {NetRequest::Form("fail", {}), false, ErrorKind::Refused, 500, "down", 2},
        {NetRequest::Json("refuse", "{}"), false, ErrorKind::Refused, 400, "name taken", 1},
        {NetRequest::Json("fail", "{}"), false, ErrorKind::Refused, 500, "down", 2},
        {NetRequest::Png("upload/1/1_2_2", {1, 2}), true, {}, 0, "ok /api/upload/1/1_2_2", 1},
        {NetRequest::Png("fail", {1, 2}), false, ErrorKind::Refused, 500, "down", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.uri + " kind " + std::to_string(static_cast<int>(c.request.kind)));
        // The server's list grows through the whole loop, so each case counts from where the
        // previous one stopped.
        size_t before = server.ApiRequests().size();
        Recorder<std::string> done;
        host->StartRoutine(NetUtility::Send(c.request, done.Take()));
        Settle();
        ASSERT_EQ(done.results.size(), 1u);
        const NetReply& reply = done.results[0];
        ASSERT_EQ(reply.ok(), c.ok);
        if (reply.ok()) {
            EXPECT_EQ(*reply, c.text);
        } else {
            EXPECT_EQ(reply.error().kind, c.kind);
            EXPECT_EQ(reply.error().status, c.status);
            // For a refusal the body of the reply becomes the error message, which is how a text
            // such as "name taken" reaches the caller.
            EXPECT_EQ(reply.error().message, c.text);
        }
        EXPECT_EQ(server.ApiRequests().size() - before, c.attempts);
    }
}

// A hostile or broken server cannot make the client hold more than a record's worth of
// reply: past the limit the transfer ends and the request fails, logged like any other.
TEST_F(RequestCompletionTest, RepliesLargerThanARecordFailAtOnce) {
    server.SetRoute([](const Request& r) {
        // The opening bracket is already one byte. Adding the limit makes "declared" one byte too
        // long, while adding the limit less one makes "fits" exactly as long as allowed.
        Reply reply(200, "[");
        if (r.path == "/api/endless") reply.streamBytes = 512u * 1024u * 1024u;
        if (r.path == "/api/declared") reply.body.append(NetUtility::MAX_RECORD_REPLY_BYTES, ' ');
        if (r.path == "/api/fits") reply.body.append(NetUtility::MAX_RECORD_REPLY_BYTES - 1, ' ');
        return reply;
    });
    struct Case {
        NetRequest request;
        bool ok;
    };
    // All four kinds of request meet the endless reply, so the limit is shown not to depend on how
    // the request was sent. The last case guards against a limit that is one byte too strict.
    const std::vector<Case> cases{
        {NetRequest::Get("endless"), false},         {NetRequest::Form("endless", {}), false},
        {NetRequest::Json("endless", "{}"), false},  {NetRequest::Png("endless", {1, 2}), false},
        {NetRequest::Get("declared"), false},        {NetRequest::Get("fits"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.uri + " kind " + std::to_string(static_cast<int>(c.request.kind)));
        size_t streamedBefore = server.BytesStreamed();
        // A new capture for each case, so a message logged for an earlier request cannot satisfy
        // the checks of this one.
        engine::LogCapture log;
        Recorder<std::string> done;
        host->StartRoutine(NetUtility::Send(c.request, done.Take()));
        Settle();
        ASSERT_EQ(done.results.size(), 1u);
        ASSERT_EQ(done.results[0].ok(), c.ok);
        // The bound covers everything streamed for this case, any repeated attempt included, and
        // is an eighth of what the server offers.
        EXPECT_LT(server.BytesStreamed() - streamedBefore, 64u * 1024u * 1024u);
        if (c.ok) continue;
        // The status was 200, so this is not a refusal; the client itself gave up on the reply.
        EXPECT_EQ(done.results[0].error().kind, ErrorKind::Failed);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.request.uri + ": ")) << "logged as a failure";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "larger than"));
    }
}

TEST_F(RequestCompletionTest, NoServerListeningIsUnreachableOnceRetriesAreSpent) {
    game::NetSettings::UseServer(UnusedServer());
    Recorder<std::string> get, post, json;
    // The three requests run side by side, one recorder each, so every kind is seen to finish
    // without help from the others.
    host->StartRoutine(NetUtility::Send(NetRequest::Get("get/files/0"), get.Take()));
    host->StartRoutine(NetUtility::Send(NetRequest::Form("users/login", {}), post.Take()));
    host->StartRoutine(NetUtility::Send(NetRequest::Json("playerposition/update", "{}"), json.Take()));
    Settle();
    for (auto* r : {&get, &post, &json}) {
        ASSERT_EQ(r->results.size(), 1u);
        ASSERT_FALSE(r->results[0].ok());
        EXPECT_EQ(r->results[0].error().kind, ErrorKind::Unreachable);
        // No HTTP reply ever came, so there is no status to report and it stays 0. The message
        // must still say something.
        EXPECT_EQ(r->results[0].error().status, 0);
        EXPECT_FALSE(r->results[0].error().message.empty());
    }
}

TEST_F(RequestCompletionTest, CancelledByShutdownOrByTheHostsEnd) {
    // Shutdown while the request is in flight: the frame loop cancels the client's requests.
    Recorder<std::string> shutDown;
    host->StartRoutine(NetUtility::Send(NetRequest::Get("slow"), shutDown.Take()));
    // Waits until the client holds the request and the server has seen it. Cancelling earlier
    // could stop it before it was sent, and the count of one below would then say nothing about
    // retries.
    RunUntil([&] { return client.PendingCount() == 1 && server.ApiRequests().size() == 1; });
    client.CancelAll();
    Settle();
    ASSERT_EQ(shutDown.results.size(), 1u);
    ASSERT_FALSE(shutDown.results[0].ok());
    EXPECT_EQ(shutDown.results[0].error().kind, ErrorKind::Cancelled);
    EXPECT_EQ(server.ApiRequests().size(), 1u) << "a cancelled request is not retried";

    // The host goes away mid-flight: its routine stops and the completion hears of it then.
    auto* other = engine::GameObject::Create("Short-lived")->AddComponent<nettest::Host>();
    Recorder<std::string> hostGone;
    other->StartRoutine(NetUtility::Send(NetRequest::Get("slow"), hostGone.Take()));
    // The count is two because the server's list still holds the request cancelled above.
    RunUntil([&] { return client.PendingCount() == 1 && server.ApiRequests().size() == 2; });
    engine::Object::Destroy(other->gameObject());
    // Destroyed objects go at the end of the frame, so one frame is needed before the routine is
    // really gone.
    Step();
    Settle();
    ASSERT_EQ(hostGone.results.size(), 1u);
    ASSERT_FALSE(hostGone.results[0].ok());
    EXPECT_EQ(hostGone.results[0].error().kind, ErrorKind::Cancelled);
    // Ending the host must also withdraw its request from the client, not just silence the routine
    // that waited for it.
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(RequestCompletionTest, ServerCallsTellUnknownIdsAndUnreadableReplies) {
    ArtNetworking& net = Net();
    Recorder<protocol::FileData> piece;
    Recorder<protocol::UserRecord> user;
    Recorder<ArtNetworking::ThemeList> themes;
    // A like carries no value back, so the result tells only success or failure.
    Recorder<void> like;
    net.GetPieceById("https://site/view/9_9_2", piece.Take());
    net.GetUserData("someone", user.Take());
    net.GetWeeklyThemes(themes.Take());
    net.SendLike("9_9_2", std::nullopt, like.Take());
    Settle();
    ASSERT_EQ(piece.results.size(), 1u);
    ASSERT_FALSE(piece.results[0].ok());
    EXPECT_EQ(piece.results[0].error().kind, ErrorKind::Refused);
    ASSERT_EQ(user.results.size(), 1u);
    ASSERT_FALSE(user.results[0].ok());
    EXPECT_EQ(user.results[0].error().kind, ErrorKind::Refused);
    ASSERT_EQ(themes.results.size(), 1u);
    ASSERT_FALSE(themes.results[0].ok());
    EXPECT_EQ(themes.results[0].error().kind, ErrorKind::Failed);
    ASSERT_EQ(like.results.size(), 1u);
    // The reply is plain text and not JSON, yet the like succeeds: its body is not held against
    // it.
    EXPECT_TRUE(like.results[0].ok());

    // The game's success-only callbacks hear nothing of those failures.
    int calls = 0;
    // These overloads take a plain value instead of a Result, so they have no way to pass on an
    // error. The same failing replies must therefore leave the counter at zero.
    net.GetUserData("someone", [&](protocol::UserRecord) { ++calls; });
    net.GetWeeklyThemes([&](ArtNetworking::ThemeList) { ++calls; });
    Settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(RequestCompletionTest, ACompletionDroppedUncalledReportsCancelledOnce) {
    Recorder<int> recorder;
    {
        // Copies share one state: the call with 7 through the copy uses it up, so the call with 8
        // through the first object has no effect.
        Completion<int> first = recorder.Take();
        Completion<int> copy = first;
        copy(7);
        first(8);  // later calls are ignored
    }
    {
        // Neither object is called. The report comes when the last of them is destroyed at the end
        // of the block, and comes once although there were two.
        Completion<int> unused = recorder.Take();
        Completion<int> copy = unused;
    }
    // One result from each block: the 7, then the cancellation.
    ASSERT_EQ(recorder.results.size(), 2u);
    EXPECT_EQ(recorder.results[0].value(), 7);
    ASSERT_FALSE(recorder.results[1].ok());
    EXPECT_EQ(recorder.results[1].error().kind, ErrorKind::Cancelled);
}

}  // namespace
