// Server throughput on loopback over keep-alive connections: a feed page, the
// top list and a like, against SQLite with a few hundred paintings.
//
//   ninja -C build bench_server_feed && build/bench/bench_server_feed
#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <filesystem>
#include <memory>
#include <random>

#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"
#include "server/game_server.h"
#include "server/http_server.h"
#include "server/sample_paintings.h"
#include "server/sqlite/sqlite_storage.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Measures whole HTTP round trips against a game server running in the same process. Fixture seeds
// a database in a temporary folder, starts the server and prepares a signed-in query string and a
// painting to like. Shared builds it on first use and keeps it until exit, so the benchmarks work
// on the same data and likes stay stored between them. Requests opens one connection per run and
// sends the same GET in every iteration.
struct Fixture {
    std::string dir;
    // The order of these three matters: members are destroyed in reverse, so the HTTP server goes
    // before the app it was given, and the app before its storage.
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::GameServer> app;
    std::unique_ptr<server::HttpServer> http;
    std::string params;
    std::string likeTarget;

    Fixture() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/overpaint-bench-XXXXXX";
        dir = mkdtemp(pattern);
        storage = server::MakeSqliteStorage(dir + "/overpaint.db", server::UserIdKey::Random());
        server::ServerConfig config;
        // One token and one address send all the requests, so ordinary limits would soon refuse
        // them and the run would fail on a status other than 200.
        server::RateLimit unlimited{1e9, 1e9};
        config.perToken = config.perAddress = config.positionsPerAddress = config.tokensPerAddress = unlimited;
        app = std::make_unique<server::GameServer>(*storage, dir, config);
        server::SeedSamplePaintings(*storage, app->Images(), 150, server::GameServer::SystemNowMs(), 1);
        http = std::make_unique<server::HttpServer>(*app, "127.0.0.1", 0, 2);
        http->Start();
        // Port 0 leaves the choice of port to the system, so the address can be put together only
        // after Start.
        app->SetPublicUrl("http://127.0.0.1:" + std::to_string(http->Port()) + "/");
        std::mt19937 rng(3);
        std::string gameId = protocol::MakeGameId(rng);
        // Asks the app directly, with no connection, for the token that the later requests carry.
        server::ApiRequest tokenRequest{"GET", "/api/token", "id=" + gameId, "", "", "127.0.0.1"};
        auto reply = protocol::DecodeTokenReply(app->Handle(tokenRequest).body);
        // The time part is tsMod plus the server's time, or tsMod alone when the reply has none.
        // The result is escaped because it goes into a URL.
        params = "?token=" + protocol::EscapeQueryComponent(protocol::BuildTokenString(
                                 gameId, reply.reply.token, reply.reply.tsMod + reply.reply.sTs.value_or(0)));
        server::PaintingQuery q;
        likeTarget = storage->ListPaintings(q).at(0).id;
    }
    ~Fixture() {
        // Stops serving before the files go. The error_code form of remove_all reports a failed
        // removal without throwing out of the destructor.
        http->Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Requests(benchmark::State& state, const std::string& path) {
    Fixture& f = Shared();
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), f.http->Port()));
    // Sends each small request at once instead of letting TCP hold it back to join it with later
    // data.
    stream.socket().set_option(asio::ip::tcp::no_delay(true));
    http::request<http::empty_body> req(http::verb::get, "/api/" + path + f.params, 11);
    req.set(http::field::host, "127.0.0.1");
    // Kept across iterations because a read may take in bytes past the end of one response, which
    // the next read needs.
    beast::flat_buffer buffer;
    size_t bytes = 0;
    for (auto _ : state) {
        http::write(stream, req);
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        if (res.result_int() != 200) state.SkipWithError("request failed");
        bytes += res.body().size();
    }
    state.SetItemsProcessed(state.iterations());
    // Counts response bodies only, without headers or the requests sent.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_FeedPage(benchmark::State& state) { Requests(state, "get/files/0"); }
void BM_TopList(benchmark::State& state) { Requests(state, "get/top/0"); }
// The same voter again and again: the write transaction runs, the unique key refuses the copy.
void BM_Like(benchmark::State& state) { Requests(state, "likes/like/" + Shared().likeTarget); }

// The client thread mostly waits on its socket while the server's threads work, so its own CPU
// time would understate a request; the rates use wall time.
BENCHMARK(BM_FeedPage)->UseRealTime();
BENCHMARK(BM_TopList)->UseRealTime();
BENCHMARK(BM_Like)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
