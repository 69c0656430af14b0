// Finished list replies (feed pages, top lists, halls of fame) kept for a moment,
// so a crowd asking for the same page costs one query. An entry is used only
// while no painting, like or report was written through this process since it
// was made, and for at most `maxAgeMs`, which bounds how stale a list can be
// when other server processes write to the same database.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class ResponseCache {
public:
    explicit ResponseCache(int64_t maxAgeMs = 1000, size_t maxEntries = 4096)
        : maxAge(maxAgeMs), maxEntries(maxEntries) {}

    std::optional<std::string> Get(const std::string& key, int64_t nowMs);
    void Put(const std::string& key, uint64_t versionAtStart, int64_t nowMs, std::string body);
    // Called after every write that can change a list.
    void Invalidate() { version.fetch_add(1); }
    uint64_t Version() const { return version.load(); }

private:
    struct Entry {
        uint64_t version;
        int64_t madeMs;
        std::string body;
    };
    int64_t maxAge;
    size_t maxEntries;
    std::atomic<uint64_t> version{0};
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
};

}  // namespace server
