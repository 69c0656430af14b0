// Finished list replies (feed pages, top lists, halls of fame) kept for a moment,
// so a crowd asking for the same page costs one query. Every entry lives at
// most `maxAgeMs`; within that, a write throws out only the entries it changed:
// - a like changes one painting's count and perhaps its rank: lists holding it
//   may go on showing the old figures until they age out (a second by default),
//   so a stream of likes never empties the cache;
// - a new painting (or a completion, which closes a step-one painting) ends
//   every feed page at once;
// - a painting hidden or losing a creator's name ends at once every list that
//   holds it.
// The age bound is also how stale a list can be when another server process
// made the write: each process keeps its own entries, so a painting hidden
// through one process can stay in another's cached lists for up to that second
// (its own page, view and image requests refuse it at once). That second is
// accepted rather than shared: a shared cache would cost every list request a
// round trip to Redis, which is what the cache is there to save, while a list
// a second behind is what any player's client shows between two refreshes.
//
// Must not depend on the storage, HTTP or anything of the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

class ResponseCache {
public:
    // What the cache had seen when a reply began; a reply made across a write
    // that would have thrown it out is not kept.
    struct Stamp {
        uint64_t feed = 0;
        uint64_t paintings = 0;
    };
    enum class Kind { Feed, Ranked };

    explicit ResponseCache(int64_t maxAgeMs = 1000, size_t maxEntries = 4096)
        : maxAge(maxAgeMs), maxEntries(maxEntries) {}

    std::optional<std::string> Get(const std::string& key, int64_t nowMs);
    Stamp Now() const { return Stamp{feedVersion.load(), paintingVersion.load()}; }
    // `paintingIds`: the paintings the reply shows.
    void Put(const std::string& key, Kind kind, Stamp atStart, int64_t nowMs, std::string body,
             std::vector<std::string> paintingIds);

    // A painting was added or a step-one painting completed.
    void FeedChanged() { feedVersion.fetch_add(1); }
    // A painting was hidden or its creators changed.
    void PaintingChanged(const std::string& paintingId);

private:
    struct Entry {
        Kind kind;
        uint64_t feed;  // the feed version it was made under
        int64_t madeMs;
        std::string body;
        std::vector<std::string> paintingIds;
    };
    int64_t maxAge;
    size_t maxEntries;
    std::atomic<uint64_t> feedVersion{0};
    std::atomic<uint64_t> paintingVersion{0};
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
};

}  // namespace server
