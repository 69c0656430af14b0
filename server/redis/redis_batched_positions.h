// The position table in Redis, with the work per report taken off Redis: each
// process gathers the poses reported to it and writes them all in one
// pipelined round trip every `flushMs`, and answers reports from its own copy
// of each place, read from Redis again once it is `refreshMs` old. Redis's
// load then grows with processes x places instead of with reports, while
// every process still sees every player within a flush and a refresh (well
// inside the interval at which clients report).
//
// A report waits for Redis only when its process holds no copy of its place
// (its first report there, or Redis failed the last round trip): then its
// pose is written and the place read in one round trip. A copy too old is
// read again by the report that finds it so, alone (the other reports go on
// with the copy meanwhile), and never waits for the writes.
//
// A report's reply does not wait for its pose to be written: the reply holds
// the reporter's new pose in any case, a lost write is replaced by the
// player's next report, and waiting would put the flush window on every
// report. The keys are the ones RedisPositions keeps (`pos:at`, `pos:place`,
// `pos:poses:<place>`), so both may run on one Redis.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/presence_table.h"
#include "server/redis/redis_client.h"

namespace server {

struct PoseBatching {
    int64_t flushMs = 50;     // longest a reported pose waits before it is written
    int64_t refreshMs = 200;  // oldest copy of a place a report is answered from
};

class RedisBatchedPositions final : public SharedPositions {
public:
    RedisBatchedPositions(std::shared_ptr<RedisClient> redis, std::string prefix, PoseBatching batching = {});
    ~RedisBatchedPositions() override;
    RedisBatchedPositions(const RedisBatchedPositions&) = delete;
    RedisBatchedPositions& operator=(const RedisBatchedPositions&) = delete;

    std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                int64_t forgetMs) override;
    // The answer as stored, without reading and writing each pose again.
    std::vector<std::string> ReportJson(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                        int64_t forgetMs) override;
    // Writes every pose reported so far and reads every place in use again,
    // before it returns (for a shutdown, or a caller that must know).
    void Flush();

private:
    struct Pending {
        std::string place;
        std::string pose;  // as ToJsonText writes it
        int64_t at = 0;
    };
    // A place's players: each one's user name and pose text.
    using Players = std::vector<std::pair<std::string, std::string>>;
    struct Recent {
        std::string pose;
        uint64_t batch = 0;  // the write that carries it
    };
    struct Place {
        std::shared_ptr<const Players> players;
        // Poses reported to this process since `players` was read, by user:
        // answered in place of what the copy holds.
        std::unordered_map<std::string, Recent> recent;
        int64_t readAt = 0;      // report time at which `players` was read
        int64_t lastAskedAt = 0;  // latest report answered from it
        bool reading = false;     // a report is reading it again
    };
    enum class Reads {
        One,  // `place`, unless another report has read it while this one waited
        Due,  // every place whose copy is getting old
        All,  // every place in use
    };
    // Writes every pending pose and reads places again, in one round trip.
    void WriteAndRead(Reads reads, const std::string& place, int64_t nowMs, int64_t forgetMs);
    // Reads `place` again, writing nothing.
    void Read(const std::string& place, int64_t nowMs);
    void FlushLoop();

    std::shared_ptr<RedisClient> redis;
    RedisScript record;
    std::string prefix;
    PoseBatching batching;

    std::mutex mutex;  // guards everything below but the thread
    std::condition_variable wake;
    bool stopping = false;
    bool failing = false;  // the last round trip failed: nothing is answered from memory
    int64_t latestNow = 0;
    uint64_t nextBatch = 1;  // the write that will carry what is pending now
    uint64_t lastWritten = 0;  // the last write Redis has answered
    int64_t latestForgetMs = 0;
    std::unordered_map<std::string, Pending> pending;  // by user name
    std::unordered_map<std::string, Place> places;
    // Held for a whole round trip, so that poses reach Redis in the order they
    // were reported and a read made after a write sees it.
    std::mutex roundTrip;
    std::thread flusher;
};

}  // namespace server
