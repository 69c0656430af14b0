// Votes (likes, reports) this server already knows were counted, so a repeated
// vote is answered without a database read. A bounded set per process: when
// full it drops the older half, and a vote it forgot is only asked of the
// store again. With a shared vote set (SharedVotes, e.g. in Redis) a vote
// counted through one process is known to all.
//
// Entries are digests of the vote, never the voter's key itself: a voter key
// can be a user's internal key. An entry may carry a lifetime, for votes the
// store can take back (a restored painting forgets its reports).
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class SharedVotes {
public:
    virtual ~SharedVotes() = default;
    virtual bool Known(const std::string& digest) = 0;
    // `lifetimeMs` 0: for as long as the shared store keeps anything.
    virtual void Remember(const std::string& digest, int64_t lifetimeMs) = 0;
};

class VoteMemory {
public:
    explicit VoteMemory(size_t capacity = 1 << 20, std::shared_ptr<SharedVotes> shared = nullptr);

    // The digest of a vote of `kind` ("like", "report") by `voter` on `paintingId`.
    static std::string Digest(const std::string& kind, const std::string& paintingId, const std::string& voter);

    // Known here or in the shared set.
    bool Known(const std::string& digest, int64_t nowMs);
    // Whether remembering also asks the shared set (a round trip).
    bool Shared() const { return shared != nullptr; }
    // Known to this process, without asking the shared set.
    bool KnownInProcess(const std::string& digest, int64_t nowMs);
    void Remember(const std::string& digest, int64_t nowMs, int64_t lifetimeMs = 0);

private:
    void RememberHere(const std::string& digest, int64_t expiresMs);
    // Every connection thread asks on every vote, so a large memory is split
    // in parts of their own lock, chosen by the digest; each drops its own
    // older half when full.
    struct Shard {
        std::mutex mutex;
        // Two generations: new entries go to `recent`; when it is half the
        // shard's capacity it becomes `older` and the former older ones are dropped.
        std::unordered_map<std::string, int64_t> recent, older;  // digest -> expiry ms (0: none)
    };
    Shard& ShardOf(const std::string& digest);
    size_t capacity;
    std::shared_ptr<SharedVotes> shared;
    size_t shardCount;
    size_t shardCapacity;
    std::unique_ptr<Shard[]> shards;
};

}  // namespace server
