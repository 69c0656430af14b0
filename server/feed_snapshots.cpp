// Snapshot slots: the map lock is held only to find a slot, the slot's lock for its load.
#include "server/feed_snapshots.h"

namespace server {

std::shared_ptr<const FeedSnapshot> FeedSnapshots::Get(const std::string& key, int64_t nowMs, const Loader& load) {
    auto fresh = [&](const std::shared_ptr<const FeedSnapshot>& s) {
        return s && nowMs >= s->madeMs && nowMs - s->madeMs < keepMs;
    };
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(mutex);
        auto it = slots.find(key);
        if (it == slots.end()) {
            // Keys come from request paths: never let them pile up.
            if (slots.size() >= maxKeys) slots.clear();
            it = slots.emplace(key, std::make_shared<Slot>()).first;
        }
        slot = it->second;
    }
    std::lock_guard lock(slot->mutex);
    if (!fresh(slot->snapshot)) {
        auto made = std::make_shared<FeedSnapshot>(load());
        made->madeMs = nowMs;
        slot->snapshot = std::move(made);
    }
    return slot->snapshot;
}

}  // namespace server
