// The list-reply cache. Feed pages go stale together, by a version number;
// entries holding one painting are found by a scan, which only hides and
// removed creators (rare) pay for.
#include "server/response_cache.h"

#include <algorithm>

namespace server {

std::optional<std::string> ResponseCache::Get(const std::string& key, int64_t nowMs) {
    std::lock_guard lock(mutex);
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    const Entry& e = it->second;
    if ((e.kind == Kind::Feed && e.feed != feedVersion.load()) || nowMs - e.madeMs > maxAge || nowMs < e.madeMs) {
        entries.erase(it);
        return std::nullopt;
    }
    return e.body;
}

void ResponseCache::Put(const std::string& key, Kind kind, Stamp atStart, int64_t nowMs, std::string body,
                        std::vector<std::string> paintingIds) {
    std::lock_guard lock(mutex);
    // Checked under the lock that PaintingChanged scans under, so a hide either
    // sees this entry or this check sees the hide.
    if (atStart.paintings != paintingVersion.load()) return;
    if (kind == Kind::Feed && atStart.feed != feedVersion.load()) return;
    if (entries.size() >= maxEntries) entries.clear();
    entries[key] = Entry{kind, atStart.feed, nowMs, std::move(body), std::move(paintingIds)};
}

void ResponseCache::PaintingChanged(const std::string& paintingId) {
    std::lock_guard lock(mutex);
    paintingVersion.fetch_add(1);
    std::erase_if(entries, [&](const auto& item) {
        const auto& ids = item.second.paintingIds;
        return std::find(ids.begin(), ids.end(), paintingId) != ids.end();
    });
}

}  // namespace server
