// The cost in Redis of a position report at museum scale: 10,000 players in
// 200 places (50 in each), reports arriving in turn as a busy museum's do.
// Redis runs one command at a time, so its CPU per report bounds the reports a
// whole cluster can make; the benchmark reads it from Redis's own CPU count
// ("redis_us" per report) next to the round trip seen by one client.
// Starts its own redis-server (from PATH) on a free loopback port, saving
// nothing; needs nothing else.
//
//   ninja -C build bench_redis_positions && build/bench/bench_redis_positions
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/redis/redis_batched_positions.h"
#include "server/redis/redis_buckets.h"
#include "server/redis/redis_positions.h"
#include "server/redis/redis_sessions.h"
#include "tests/support/loopback_port.h"

namespace {

constexpr int PLAYERS = 10000;
constexpr int PLACES = 200;
constexpr int64_t FORGET_MS = 10000;
// 10,000 players each reporting every 0.75 s: one report every 75 us.
constexpr int64_t STEP_US = 75;

class Redis {
public:
    Redis() {
        for (int attempt = 0; attempt < 5 && !client; ++attempt) {
            port = testsupport::FreeLoopbackPort();
            pid = fork();
            if (pid == 0) {
                freopen("/dev/null", "w", stdout);
                std::string p = std::to_string(port);
                execlp("redis-server", "redis-server", "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "",
                       "--appendonly", "no", "--loglevel", "warning", static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int wait = 0; wait < 50 && !client; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                try {
                    client = server::ConnectRedis({"127.0.0.1", port});
                } catch (const server::RedisError&) {
                }
            }
            if (!client) Stop();
        }
    }
    ~Redis() { Stop(); }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
    // Microseconds of CPU Redis has used so far, its reading and writing of
    // replies included.
    double CpuMicroseconds() {
        std::string text = client->Command({"INFO", "cpu"}).text;
        double total = 0;
        for (const char* name : {"used_cpu_sys:", "used_cpu_user:"}) {
            size_t at = text.find(name);
            if (at != std::string::npos) total += std::stod(text.substr(at + std::string(name).size())) * 1e6;
        }
        return total;
    }

    int port = 0;
    pid_t pid = 0;
    std::shared_ptr<server::RedisClient> client;
};

protocol::PlayerPosInfo ReportOf(int player) {
    protocol::PlayerPosInfo info;
    info.username = "player-" + std::to_string(player);
    info.locationId = "place-" + std::to_string(player % PLACES);
    info.position.x = static_cast<float>(player % 37);
    info.position.z = static_cast<float>(player % 53);
    return info;
}

// Runs `report(player, nowMs)` for the players in turn, after one round of
// all of them, and counts Redis's CPU time per report.
template <typename Report>
void RunReports(benchmark::State& state, Redis& redis, Report report) {
    if (!redis.client) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    redis.client->Command({"FLUSHALL"});
    int64_t nowUs = 1'800'000'000'000'000;
    for (int p = 0; p < PLAYERS; ++p, nowUs += STEP_US) report(p, nowUs / 1000);
    double before = redis.CpuMicroseconds();
    int player = 0;
    int64_t reports = 0;
    for (auto _ : state) {
        report(player, nowUs / 1000);
        player = (player + 1) % PLAYERS;
        nowUs += STEP_US;
        ++reports;
    }
    state.counters["redis_us"] = (redis.CpuMicroseconds() - before) / static_cast<double>(reports);
}

void BM_Report(benchmark::State& state) {
    Redis redis;
    if (!redis.client) return state.SkipWithError("redis-server did not start");
    server::RedisPositions positions(redis.client, "b:");
    size_t seen = 0;
    RunReports(state, redis, [&](int player, int64_t nowMs) {
        seen += positions.Report(ReportOf(player), nowMs, FORGET_MS).size();
    });
    benchmark::DoNotOptimize(seen);
}

// The report as a session's request makes it: the session checked and two
// allowances taken in the same script.
void BM_ReportGuarded(benchmark::State& state) {
    Redis redis;
    if (!redis.client) return state.SkipWithError("redis-server did not start");
    server::RedisSessions sessions(redis.client, "b:");
    server::RedisPositions positions(redis.client, "b:", sessions.KeyPrefix(), "b:rl:");
    const server::RateLimit roomy{1e6, 1e6};
    size_t seen = 0;
    std::vector<bool> stored(PLAYERS);
    RunReports(state, redis, [&](int player, int64_t nowMs) {
        std::string hash = "hash-" + std::to_string(player);
        if (!stored[player]) sessions.Put({hash, "game", 1, nowMs + 3600000, nowMs, "", ""}, 3600000);
        stored[player] = true;
        server::ReportGuard guard{hash, "game", "1",
                                  {{"position-token:t:" + hash, roomy},
                                   {"position:a:10.0." + std::to_string(player / 5 % 256), roomy}}};
        auto step = positions.ReportGuarded(guard, ReportOf(player), nowMs, FORGET_MS);
        if (step) seen += step->hereJson.size();
    });
    benchmark::DoNotOptimize(seen);
}

// The report as a request makes it now, one process's share: both
// allowances in one script, the pose written with the others reported
// within a flush, the answer from the process's copy of its place, read
// again each refresh (of the simulated clock). The session is the
// process's own copy and costs Redis nothing.
void BM_ReportBatched(benchmark::State& state) {
    Redis redis;
    if (!redis.client) return state.SkipWithError("redis-server did not start");
    server::RedisBuckets buckets(redis.client, "b:rl:");
    server::RedisBatchedPositions positions(redis.client, "b:");
    const server::RateLimit roomy{1e6, 1e6};
    size_t seen = 0;
    RunReports(state, redis, [&](int player, int64_t nowMs) {
        const std::string token = "position-token:t:hash-" + std::to_string(player);
        const std::string address = "position:a:10.0." + std::to_string(player / 5 % 256);
        if (buckets.TakeInOrder({{token, roomy}, {address, roomy}}, nowMs, nullptr))
            seen += positions.ReportJson(ReportOf(player), nowMs, FORGET_MS).size();
    });
    benchmark::DoNotOptimize(seen);
}

BENCHMARK(BM_Report)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_ReportGuarded)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_ReportBatched)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
