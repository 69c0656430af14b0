// The gallery lists that feed pages are dealt from, kept per key (one per
// theme) for a short while. Pages 0 to 4 share the newest work round-robin and
// later pages go on by age, so a list that changed between two page requests
// would repeat or skip paintings; while a snapshot lives every page of a walk
// is cut from the same list, and new work enters with the next snapshot. Each
// server process keeps its own snapshots, so behind several processes a walk
// holds still only while its requests reach the same one. That is kept so on
// purpose: a snapshot fixes only which ids a page deals and in what order, never
// what a painting shows (rows are read per page, so a painting hidden or
// completed anywhere leaves the next page at once); new work reaches every
// process within one snapshot period either way; and the worst a process
// switch can do to a walk is repeat or skip a painting once, which a proxy that
// keeps a client on one process avoids. Sharing snapshots would put a list of
// up to 40,000 ids through Redis for every process and key each period.
//
// Holds ids and first authors only; the rows themselves are read per page, so a
// painting completed or hidden after the snapshot is still left out. Must not
// depend on the storage, HTTP or anything of the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct FeedEntry {
    std::string id;
    std::string creator1Id;  // the first author, for leaving out a viewer's own work
};

struct FeedSnapshot {
    int64_t madeMs = 0;
    std::vector<FeedEntry> step1;  // open step-one paintings, newest first
    std::vector<FeedEntry> step2;  // completed paintings, newest first
};

class FeedSnapshots {
public:
    using Loader = std::function<FeedSnapshot()>;

    explicit FeedSnapshots(int64_t keepMs, size_t maxKeys = 256) : keepMs(keepMs), maxKeys(maxKeys) {}

    // The snapshot of `key`, made with `load` when there is none younger than
    // keepMs. Requests for one key wait for a single load; other keys go on.
    std::shared_ptr<const FeedSnapshot> Get(const std::string& key, int64_t nowMs, const Loader& load);

private:
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<const FeedSnapshot> snapshot;
    };
    int64_t keepMs;
    size_t maxKeys;
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Slot>> slots;
};

}  // namespace server
