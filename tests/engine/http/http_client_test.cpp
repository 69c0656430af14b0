// HttpClient against a loopback server: methods and bodies as sent, the three kinds of
// failure, callbacks only from Pump(), cancellation, that one slow request does not hold
// up the others, and that every submitted request completes exactly once.
#include "engine/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tests/engine/http/loopback_server.h"

namespace {

using engine::ErrorKind;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpResult;
using testing_http::LoopbackServer;
using testing_http::Reply;
using testing_http::Request;

// The path picks the behaviour. Otherwise the reply repeats the method, the full target with its
// query and the body, so a test can compare what arrived. /missing and /fail change the status and
// still echo.
Reply Echo(const Request& r) {
    Reply reply;
    if (r.path == "/missing") reply.status = 404;
    if (r.path == "/bad") {
        reply.status = 400;
        reply.body = "name taken";
        return reply;
    }
    if (r.path == "/fail") reply.status = 500;
    // Long enough to outlast the 50 ms limit of the blocking test and to let quick requests
    // overtake it.
    if (r.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(400));
    if (r.path == "/big") {
        // 4096 bytes is well above the 1000-byte limit that tests set before asking for this path.
        reply.body.assign(4096, 'x');
        return reply;
    }
    reply.headers.emplace_back("X-Seen-Type", r.Header("content-type"));
    reply.body = r.method + " " + r.target + "\n" + r.body;
    return reply;
}

// Pumps until `done` or a generous limit; the limit only guards against a hang.
void PumpUntil(HttpClient& client, const bool& done) {
    // The flag is taken by reference, so the loop sees the change a callback makes during Pump().
    // The steady clock keeps the limit independent of changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) client.Pump(5);
}

HttpResponse Fetch(HttpClient& client, HttpRequest request) {
    return client.SendBlocking(std::move(request), std::chrono::seconds(10));
}

int UnusedPort() {
    int port;
    {
        // The server is started just to be given a port, then shut down at the end of the scope,
        // which leaves a port number where this test no longer listens.
        LoopbackServer closed([](const Request&) { return Reply{}; });
        port = closed.port();
    }
    return port;
}

TEST(HttpClient, RequestsArriveAsBuilt) {
    LoopbackServer server(Echo);
    HttpClient client;

    // BaseUrl() ends with a slash, so paths are added without one. The escaped %2B must reach the
    // server as written, neither decoded nor escaped a second time.
    HttpResponse get = Fetch(client, HttpRequest::Get(server.BaseUrl() + "api/get/files/0?token=a%2Bb"));
    EXPECT_EQ(get.result, HttpResult::Success);
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, "GET /api/get/files/0?token=a%2Bb\n");
    EXPECT_EQ(get.Header("Content-Type"), "text/plain");

    // The form body is passed in already encoded and is sent unchanged; PostForm adds the content
    // type.
    HttpResponse form =
        Fetch(client, HttpRequest::PostForm(server.BaseUrl() + "login", "email=a+b%40c.d&password=p%26q%3Dr"));
    EXPECT_EQ(form.body, "POST /login\nemail=a+b%40c.d&password=p%26q%3Dr");
    EXPECT_EQ(form.Header("x-seen-type"), "application/x-www-form-urlencoded");

    // The length is given because the data holds zero bytes; built from the literal alone, the
    // string would stop at the first of them.
    std::string binary("\x89PNG\r\n\x1a\n\0\0\x01\xff", 12);
    HttpResponse raw = Fetch(client, HttpRequest::PostRaw(server.BaseUrl() + "upload", binary,
                                                        "application/x-www-form-urlencoded"));
    EXPECT_EQ(raw.body, "POST /upload\n" + binary);

    HttpResponse json = Fetch(client, HttpRequest::PostJson(server.BaseUrl() + "pos", R"({"a":1})"));
    EXPECT_EQ(json.body, "POST /pos\n{\"a\":1}");
    EXPECT_EQ(json.Header("x-seen-type"), "application/json");
}

TEST(HttpClient, FailuresAreTold) {
    LoopbackServer server(Echo);
    HttpClient client;

    // A status error differs from a failed transfer: the answer arrived, so status and body are
    // filled in, and the error text is the status line.
    HttpResponse bad = Fetch(client, HttpRequest::PostForm(server.BaseUrl() + "bad", ""));
    EXPECT_EQ(bad.result, HttpResult::ProtocolError);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, "name taken");  // the body of a status error still reaches the caller
    EXPECT_EQ(bad.error, "HTTP/1.1 400 Bad Request");

    HttpResponse fail = Fetch(client, HttpRequest::Get(server.BaseUrl() + "fail"));
    EXPECT_EQ(fail.result, HttpResult::ProtocolError);
    EXPECT_EQ(fail.status, 500);

    HttpResponse refused = Fetch(client, HttpRequest::Get("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/"));
    EXPECT_EQ(refused.result, HttpResult::ConnectionError);
    // No answer came at all, so there is no status to report.
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());

    // Set after the earlier requests, so it applies to the ones from here on. The body that breaks
    // it is thrown away rather than handed over cut short.
    client.maxResponseBytes = 1000;
    HttpResponse big = Fetch(client, HttpRequest::Get(server.BaseUrl() + "big"));
    EXPECT_EQ(big.result, HttpResult::DataProcessingError);
    EXPECT_TRUE(big.body.empty());

    HttpResponse notWeb = Fetch(client, HttpRequest::Get("file:///etc/hostname"));
    // SendBlocking folds an unsupported scheme into a connection error, while Submit reports the
    // same URL as Invalid.
    EXPECT_EQ(notWeb.result, HttpResult::ConnectionError);
}

// A server that streams without end (or declares a body too large) costs the client no
// more than the request's own limit: the transfer stops as soon as the limit is passed.
TEST(HttpClient, ResponseLimitEndsTheTransferAtOnce) {
    constexpr size_t ENDLESS = 512u * 1024u * 1024u;  // far past the client's default limit
    LoopbackServer server([](const Request& r) {
        Reply reply(200, "[");
        if (r.path == "/endless") reply.streamBytes = ENDLESS;
        // 300 KiB lies between the 256 KiB request limit and the 1 MiB client limit used below, so
        // the same reply is refused in one case and accepted in another.
        if (r.path == "/declared") reply.body.assign(300 * 1024, ' ');
        if (r.path == "/fits") reply.body.assign(64 * 1024, ' ');
        return reply;
    });
    struct Case {
        std::string path;
        size_t requestLimit;  // 0: the client's default
        bool fits;
    };
    // The last two cases guard the other side: a body of exactly 64 KiB passes a 64 KiB limit, so
    // the limit is inclusive, and a request limit of 0 falls back to the client's 1 MiB.
    const Case cases[] = {
        {"endless", 64 * 1024, false},
        {"endless", 0, false},
        {"declared", 256 * 1024, false},
        {"fits", 64 * 1024, true},
        {"declared", 0, true},
    };
    HttpClient client;
    client.maxResponseBytes = 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " with limit " + std::to_string(c.requestLimit));
        // The server's count runs on across the cases, so each case measures the difference from
        // here.
        size_t streamedBefore = server.BytesStreamed();
        HttpRequest request = HttpRequest::Get(server.BaseUrl() + c.path);
        request.maxResponseBytes = c.requestLimit;
        // Empty until the callback runs, so a request that never completes fails the check below
        // instead of reading an unset result.
        std::optional<engine::Result<HttpResponse>> outcome;
        bool done = false;
        client.Submit(std::move(request), [&](engine::Result<HttpResponse> r) {
            outcome.emplace(std::move(r));
            done = true;
        });
        PumpUntil(client, done);
        ASSERT_TRUE(outcome.has_value());
        if (c.fits) {
            ASSERT_TRUE(outcome->ok());
            EXPECT_EQ((*outcome)->result, HttpResult::Success);
            continue;
        }
        ASSERT_FALSE(outcome->ok());
        EXPECT_EQ(outcome->error().kind, ErrorKind::Failed);
        EXPECT_NE(outcome->error().message.find("larger than"), std::string::npos) << outcome->error().message;
        // What went out is the limit plus what the socket buffers took, never the stream.
        EXPECT_LT(server.BytesStreamed() - streamedBefore, 48u * 1024u * 1024u);
    }
}

TEST(HttpClient, CallbacksRunOnlyFromPumpAndNotAfterCancel) {
    LoopbackServer server(Echo);
    HttpClient client;
    int calls = 0;
    bool done = false;
    client.Send(HttpRequest::Get(server.BaseUrl() + "a"), [&](const HttpResponse&) { ++calls; done = true; });
    // Even a request that cannot start reports later, from Pump().
    client.Send(HttpRequest::Get(""), [&](const HttpResponse&) { ++calls; });
    // No Pump() has run yet, so neither callback may have fired, even though the second request
    // can never start.
    EXPECT_EQ(calls, 0);
    auto cancelled = client.Send(HttpRequest::Get(server.BaseUrl() + "slow"), [&](const HttpResponse&) { ++calls; });
    client.Cancel(cancelled);
    PumpUntil(client, done);
    // Pumping on until the client is idle gives the cancelled request a chance to call back by
    // mistake. The expected 2 are the normal request and the one that could not start.
    EXPECT_TRUE(client.PumpUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST(HttpClient, SlowRequestDoesNotHoldUpOthers) {
    LoopbackServer server(Echo);
    HttpClient client;
    bool slowDone = false;
    int fastDone = 0;
    client.Send(HttpRequest::Get(server.BaseUrl() + "slow"), [&](const HttpResponse& r) {
        EXPECT_TRUE(r.Succeeded());
        slowDone = true;
    });
    for (int i = 0; i < 20; ++i) {
        // The index is captured by value because the callback runs after the loop has moved on.
        client.Send(HttpRequest::Get(server.BaseUrl() + "fast/" + std::to_string(i)), [&, i](const HttpResponse& r) {
            EXPECT_EQ(r.body, "GET /fast/" + std::to_string(i) + "\n");
            // The order is checked inside the callback: if the fast requests queued behind the
            // slow one, the flag would already be set here.
            EXPECT_FALSE(slowDone) << "fast request " << i << " waited for the slow one";
            ++fastDone;
        });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!slowDone && std::chrono::steady_clock::now() < deadline) client.Pump(1);
    EXPECT_EQ(fastDone, 20);
    EXPECT_TRUE(slowDone);
}

TEST(HttpClient, CallbackMayStartTheNextRequest) {
    LoopbackServer server(Echo);
    HttpClient client;
    std::string second;
    bool done = false;
    client.Send(HttpRequest::Get(server.BaseUrl() + "one"), [&](const HttpResponse&) {
        // The second request is sent from inside a callback, while Pump() is still at work, so the
        // client must accept new requests at that point. The nested callback writes to locals that
        // outlive both requests.
        client.Send(HttpRequest::Get(server.BaseUrl() + "two"), [&](const HttpResponse& r) {
            second = r.body;
            done = true;
        });
    });
    PumpUntil(client, done);
    EXPECT_EQ(second, "GET /two\n");
}

TEST(HttpClient, BlockingHelperGivesUpAtItsLimit) {
    LoopbackServer server(Echo);
    HttpClient client;
    HttpResponse r = client.SendBlocking(HttpRequest::Get(server.BaseUrl() + "slow"), std::chrono::milliseconds(50));
    EXPECT_EQ(r.result, HttpResult::ConnectionError);
    EXPECT_EQ(r.error, "timed out");
    // Giving up also removes the request, so its late answer has nothing to return to.
    EXPECT_EQ(client.PendingCount(), 0u);
}

// One completion per request, whatever the outcome: the answer (an error status is one),
// or the kind of failure with the far side's status where there was one.
TEST(HttpClient, EverySubmittedRequestCompletesOnce) {
    LoopbackServer server(Echo);
    struct Case {
        std::string url;
        bool answered;
        long status;                  // of the answer, or the error's status
        std::optional<ErrorKind> kind;  // of the error, or of the answer's ToStatus()
    };
    const std::string base = server.BaseUrl();
    // An error status counts as an answer, and just ToStatus() turns it into Refused. The
    // oversized body is the reverse: the transfer fails, yet the status is 200 because the headers
    // had arrived before the 1000-byte limit was passed. Where no server answered, the status is
    // 0.
    const std::vector<Case> cases{
        {base + "a", true, 200, std::nullopt},
        {base + "missing", true, 404, ErrorKind::Refused},
        {base + "fail", true, 500, ErrorKind::Refused},
        {"http://127.0.0.1:" + std::to_string(UnusedPort()) + "/", false, 0, ErrorKind::Unreachable},
        {base + "big", false, 200, ErrorKind::Failed},
        {"file:///etc/hostname", false, 0, ErrorKind::Invalid},
        {"not a url", false, 0, ErrorKind::Invalid},
    };
    HttpClient client;
    client.maxResponseBytes = 1000;
    // One list per case, so a second completion shows up as a second entry instead of overwriting
    // the first. The outer vector is sized up front and not resized while callbacks index into it.
    std::vector<std::vector<engine::Result<HttpResponse>>> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        client.Submit(HttpRequest::Get(cases[i].url),
                      [&outcomes, i](engine::Result<HttpResponse> r) { outcomes[i].push_back(std::move(r)); });
    }
    EXPECT_TRUE(client.PumpUntilIdle(std::chrono::seconds(20)));
    client.Pump(20);  // nothing more may arrive
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.url);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(outcomes[i].size(), 1u);
        const engine::Result<HttpResponse>& r = outcomes[i][0];
        ASSERT_EQ(r.ok(), c.answered);
        if (r.ok()) {
            EXPECT_EQ(r->status, c.status);
            engine::Status status = r->ToStatus();
            // An answer converts to a good status exactly when the case names no error kind.
            EXPECT_EQ(status.ok(), !c.kind.has_value());
            if (!status.ok()) {
                EXPECT_EQ(status.error().kind, *c.kind);
                EXPECT_EQ(status.error().status, c.status);
            }
        } else {
            EXPECT_EQ(r.error().kind, *c.kind);
            EXPECT_EQ(r.error().status, c.status);
            EXPECT_FALSE(r.error().message.empty());
        }
    }
}

TEST(HttpClient, CancelledRequestsCompleteOnceWithCancelled) {
    LoopbackServer server(Echo);
    // Declared outside the client's scope because the client's destructor still calls record,
    // which writes here.
    std::vector<ErrorKind> kinds;
    auto record = [&kinds](engine::Result<HttpResponse> r) {
        // An unexpected answer is stored as Failed, so the comparisons with Cancelled fail as
        // well.
        kinds.push_back(r.ok() ? ErrorKind::Failed : r.error().kind);
        EXPECT_FALSE(r.ok());
    };
    {
        HttpClient client;
        auto one = client.Submit(HttpRequest::Get(server.BaseUrl() + "slow"), record);
        // Pumping first lets the request get under way; the two cancelled by CancelAll() below
        // have not been pumped at all.
        client.Pump(5);
        client.Cancel(one);
        EXPECT_EQ(kinds, std::vector<ErrorKind>{ErrorKind::Cancelled}) << "Cancel() completes at once";
        client.Cancel(one);  // a second cancel of the same request does nothing

        client.Submit(HttpRequest::Get(server.BaseUrl() + "slow"), record);
        client.Submit(HttpRequest::Get(server.BaseUrl() + "slow"), record);
        client.CancelAll();  // as the frame loop does at shutdown
        // One from Cancel() and two from CancelAll(). The repeated cancel added nothing.
        EXPECT_EQ(kinds.size(), 3u);

        client.Submit(HttpRequest::Get(server.BaseUrl() + "slow"), record);
    }  // the client's end cancels what is left
    // The fourth entry comes from the destructor, so a submitted request is answered even when its
    // client goes away.
    EXPECT_EQ(kinds, std::vector<ErrorKind>(4, ErrorKind::Cancelled));
}

TEST(HttpClient, AnswerOnlyCallbacksHearNothingOfCancellation) {
    LoopbackServer server(Echo);
    int calls = 0;
    {
        HttpClient client;
        // Send() takes a callback for an answer, not for a Result, so it has no way to express a
        // cancellation and stays silent. Submit() is the call that reports one.
        client.Send(HttpRequest::Get(server.BaseUrl() + "slow"), [&](const HttpResponse&) { ++calls; });
        client.Pump(5);
    }
    // Checked after the client is gone, so its shutdown is covered too.
    EXPECT_EQ(calls, 0);
}

}  // namespace
