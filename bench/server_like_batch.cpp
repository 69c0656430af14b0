// New likes through the store's writer, as a crowd of requests hands them over:
// each round submits a burst of likes from new voters without waiting, then
// waits for every reply. The likes go to one painting or spread over many, so
// the cost of a transaction's statements per like shows. SQLite in a temporary
// folder, with its full syncs.
//
//   ninja -C build bench_server_like_batch && build/bench/bench_server_like_batch
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/sqlite/sqlite_storage.h"

namespace {

void LikeBursts(benchmark::State& state) {
    const int paintings = static_cast<int>(state.range(0));
    const int burst = static_cast<int>(state.range(1));
    char pattern[] = "/tmp/overpaint-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    {
        auto store = server::MakeSqliteStorage(dir + "/overpaint.db", server::UserIdKey::Random());
        server::UserRow painter;
        painter.username = "benchpainter";
        painter.email = "bench@example.org";
        painter.passwordHash = "none";
        store->CreateUser(painter);
        std::vector<std::string> ids;
        for (int i = 0; i < paintings; ++i) {
            server::PaintingRow p;
            p.id = std::to_string(1000 + i) + "_1_2";
            p.step = 2;
            p.imageHash = p.originalHash = std::string(64, 'a');
            p.creator1Id = painter.id;
            p.created = p.updated = 1766430000000 + i;
            store->InsertPainting(p);
            ids.push_back(p.id);
        }
        std::mutex mutex;
        std::condition_variable allTold;
        int64_t voter = 0;
        for (auto _ : state) {
            int told = 0;
            for (int i = 0; i < burst; ++i) {
                store->AddLikeThen(ids[static_cast<size_t>(voter % paintings)], "v" + std::to_string(voter), "", 1,
                                   [&](const server::VoteResult&, std::exception_ptr) {
                                       std::lock_guard lock(mutex);
                                       if (++told == burst) allTold.notify_all();
                                   });
                ++voter;
            }
            std::unique_lock lock(mutex);
            allTold.wait(lock, [&] { return told == burst; });
        }
        state.SetItemsProcessed(state.iterations() * burst);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(LikeBursts)->Args({1, 256})->Args({60, 256})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
