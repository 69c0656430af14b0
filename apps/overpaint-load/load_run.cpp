// Threads, players and the progress line of a load run.
#include "apps/overpaint-load/load_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "apps/overpaint-load/keep_alive_connection.h"  // first: it brings what Boost's coroutine headers miss
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "apps/overpaint-load/simulated_player.h"

namespace loadgen {

namespace asio = boost::asio;

BaseUrl ParseBaseUrl(const std::string& url) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) throw std::runtime_error("only http:// URLs are supported: " + url);
    std::string rest = url.substr(scheme.size());
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (path.back() != '/') path += '/';
    BaseUrl base;
    size_t colon = authority.rfind(':');
    // A bracket after the last colon means that the colon belongs to an IPv6 address and no port
    // was given.
    if (colon == std::string::npos || authority.find(']', colon) != std::string::npos) {
        base.host = authority;
        base.port = "80";
    } else {
        base.host = authority.substr(0, colon);
        base.port = authority.substr(colon + 1);
    }
    if (base.host.size() >= 2 && base.host.front() == '[') base.host = base.host.substr(1, base.host.size() - 2);
    if (base.host.empty() || base.port.empty()) throw std::runtime_error("no host or port in " + url);
    base.apiPrefix = path + "api/";
    return base;
}

namespace {

// 127.0.x.y for player `index` of `count` shared addresses, never 127.0.0.x
// (the proxy's own) and never a .0 or .255.
std::optional<asio::ip::address> SourceAddress(int index, int count) {
    if (count <= 0) return std::nullopt;
    int slot = index % count;
    int third = 1 + slot / 250, fourth = 1 + slot % 250;
    return asio::ip::make_address("127.0." + std::to_string(third % 255) + "." + std::to_string(fourth));
}

// The clock is mixed into the seed, so runs with equal seeds still get different tags in all
// likelihood. The six hex digits are the low 24 bits of one draw.
std::string RunTag(uint32_t seed) {
    static const char* const HEX = "0123456789abcdef";
    uint64_t mixed = seed ^ static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::mt19937_64 rng(mixed);
    uint64_t bits = rng();
    std::string tag;
    for (int i = 0; i < 6; ++i) tag += HEX[(bits >> (4 * i)) & 15];
    return tag;
}

}  // namespace

// Blocks until every event loop has run out of work. Setup problems throw before a thread is
// started, and later code relies on that, because a std::thread destroyed while joinable ends the
// process.
LoadResult RunLoad(const LoadOptions& options, std::ostream& progress) {
    BaseUrl base = ParseBaseUrl(options.url);
    asio::io_context resolverContext;
    asio::ip::tcp::resolver resolver(resolverContext);
    auto resolved = resolver.resolve(base.host, base.port);
    if (resolved.empty()) throw std::runtime_error("cannot resolve " + base.host);
    asio::ip::tcp::endpoint server = resolved.begin()->endpoint();
    // A socket bound to a loopback address cannot reach a server on another network.
    if (options.sourceAddresses > 0 && !server.address().is_loopback())
        throw std::runtime_error("--source-addresses needs a loopback server address");
    std::string hostHeader = base.host + ":" + base.port;

    CanvasImages images(options.canvasSize, 6, options.seed);
    WriteLog writeLog(options.writeLogPath);
    if (!writeLog.Ok()) throw std::runtime_error("cannot write " + options.writeLogPath);
    // Declared before the lanes and so destroyed after them: the players that receive it never
    // outlive it.
    PlayerWorld world{options, images, writeLog, RunTag(options.seed), base.apiPrefix};

    int threadCount = std::max(1, options.threads);
    // One event loop with its own counts, run by exactly one thread, so players of the same lane
    // never execute at the same moment. The players come last in the struct and are destroyed
    // first, while the context their sockets belong to still exists.
    struct Lane {
        asio::io_context context{1};
        LoadStats stats;
        std::vector<std::unique_ptr<SimulatedPlayer>> players;
    };
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int t = 0; t < threadCount; ++t) lanes.push_back(std::make_unique<Lane>());

    // The lead of 200 ms leaves time to create the players and start the threads before the first
    // one is due.
    auto begin = Clock::now() + std::chrono::milliseconds(200);
    auto ramp = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.rampSeconds));
    auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    // The end is the same for everyone, so the ramp is part of the run's length and late starters
    // play for less time.
    auto end = begin + length;
    for (int i = 0; i < options.players; ++i) {
        Lane& lane = *lanes[static_cast<size_t>(i % threadCount)];
        KeepAliveConnection connection(lane.context.get_executor(), server,
                                       SourceAddress(i, options.sourceAddresses), hostHeader,
                                       std::chrono::milliseconds(options.timeoutMs));
        lane.players.push_back(std::make_unique<SimulatedPlayer>(world, lane.stats, i, std::move(connection)));
        // With 11 players and a ramp of 10 s, player 5 starts after 10 * 5 / 10 = 5 s and the last
        // after 10 s. A single player is handled apart, as the divisor would be 0.
        auto start = begin + (options.players > 1 ? ramp * i / (options.players - 1) : Clock::duration{});
        // This only queues the coroutine. All players must be queued before the threads start,
        // because run returns at once when a context has no work.
        asio::co_spawn(lane.context, lane.players.back()->Run(std::min(start, end), end), asio::detached);
    }

    std::vector<std::thread> threads;
    // Each thread holds a reference to an element of lanes, so the vector must not change from
    // here on.
    for (auto& lane : lanes) threads.emplace_back([&lane] { lane->context.run(); });

    // Lanes are copied one after another while others go on recording, so a table taken during the
    // run is not one exact instant.
    auto merged = [&] {
        StatsTable table;
        for (auto& lane : lanes) MergeInto(table, lane->stats.Snapshot());
        return table;
    };
    std::atomic<int> finished{0};
    std::mutex waitMutex;
    std::condition_variable waitDone;
    // Joining has no timeout, so a separate thread does it and leaves this one free to print. The
    // flag is set under the mutex so that the wake-up cannot fall between the waiter's check and
    // its sleep.
    std::thread joiner([&] {
        for (auto& thread : threads) thread.join();
        std::lock_guard lock(waitMutex);
        finished = 1;
        waitDone.notify_all();
    });
    StatsTable before;
    auto lastLine = Clock::now();
    auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(0.2, options.progressSeconds)));
    while (true) {
        std::unique_lock lock(waitMutex);
        if (waitDone.wait_for(lock, interval, [&] { return finished.load() != 0; })) break;
        // Released before the slower merging and printing, so the joiner can set the flag
        // meanwhile.
        lock.unlock();
        int running = 0;
        for (auto& lane : lanes)
            for (auto& player : lane->players) running += player->Running() ? 1 : 0;
        StatsTable now = merged();
        auto at = Clock::now();
        int64_t unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The rate is taken over the time really passed since the last line, as printing and
        // merging stretch the interval.
        progress << ProgressLine(std::chrono::duration<double>(at - begin).count(), unixMs, running, now, before,
                                 std::chrono::duration<double>(at - lastLine).count())
                 << std::endl;
        before = std::move(now);
        lastLine = at;
    }
    // From here no player runs any more, so the flushed log and the final merge miss nothing.
    joiner.join();
    writeLog.Flush();

    LoadResult result;
    result.table = merged();
    // This is the planned length, not the time until the last answer came in.
    result.seconds = std::chrono::duration<double>(end - begin).count();
    for (auto& lane : lanes)
        for (auto& player : lane->players) result.connects += player->Connects();
    return result;
}

}  // namespace loadgen
