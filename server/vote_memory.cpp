// A vote found only in the shared set is copied into this process's memory,
// so it is asked of the shared set once.
#include "server/vote_memory.h"

#include <functional>

#include "server/passwords.h"

namespace server {

std::string VoteMemory::Digest(const std::string& kind, const std::string& paintingId, const std::string& voter) {
    std::string text = kind + '\n' + paintingId + '\n' + voter;
    return Sha256Hex(text.data(), text.size()).substr(0, 32);
}

namespace {

// Parts of a large memory; a small one stays whole, so its bound is exact.
constexpr size_t SHARDS = 16;
constexpr size_t MIN_SHARD_ENTRIES = 4096;

}  // namespace

VoteMemory::VoteMemory(size_t capacityEntries, std::shared_ptr<SharedVotes> sharedVotes)
    : capacity(capacityEntries),
      shared(std::move(sharedVotes)),
      shardCount(capacityEntries >= SHARDS * MIN_SHARD_ENTRIES ? SHARDS : 1),
      shardCapacity(capacityEntries / shardCount),
      shards(new Shard[shardCount]) {}

VoteMemory::Shard& VoteMemory::ShardOf(const std::string& digest) {
    return shards[shardCount == 1 ? 0 : std::hash<std::string>{}(digest) % shardCount];
}

bool VoteMemory::KnownInProcess(const std::string& digest, int64_t nowMs) {
    Shard& shard = ShardOf(digest);
    std::lock_guard lock(shard.mutex);
    for (auto* generation : {&shard.recent, &shard.older}) {
        auto it = generation->find(digest);
        if (it == generation->end()) continue;
        if (it->second == 0 || nowMs < it->second) return true;
        generation->erase(it);
    }
    return false;
}

void VoteMemory::RememberHere(const std::string& digest, int64_t expiresMs) {
    Shard& shard = ShardOf(digest);
    // Freed after the lock is let go: a generation holds many thousand
    // entries, and every connection thread may be waiting for this lock.
    std::unordered_map<std::string, int64_t> dropped;
    std::lock_guard lock(shard.mutex);
    if (shard.recent.size() >= shardCapacity / 2) {
        dropped = std::move(shard.older);
        shard.older = std::move(shard.recent);
        shard.recent = {};
    }
    shard.recent[digest] = expiresMs;
}

bool VoteMemory::Known(const std::string& digest, int64_t nowMs) {
    if (capacity == 0) return false;
    if (KnownInProcess(digest, nowMs)) return true;
    // A lifetime is not shared back: an entry from elsewhere lives here as
    // long as a short-lived one would.
    if (shared && shared->Known(digest)) {
        RememberHere(digest, nowMs + 60 * 1000);
        return true;
    }
    return false;
}

void VoteMemory::Remember(const std::string& digest, int64_t nowMs, int64_t lifetimeMs) {
    if (capacity == 0) return;
    RememberHere(digest, lifetimeMs > 0 ? nowMs + lifetimeMs : 0);
    if (shared) shared->Remember(digest, lifetimeMs);
}

}  // namespace server
