// The list-reply cache.
#include "server/response_cache.h"

namespace server {

std::optional<std::string> ResponseCache::Get(const std::string& key, int64_t nowMs) {
    std::lock_guard lock(mutex);
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    if (it->second.version != version.load() || nowMs - it->second.madeMs > maxAge || nowMs < it->second.madeMs) {
        entries.erase(it);
        return std::nullopt;
    }
    return it->second.body;
}

void ResponseCache::Put(const std::string& key, uint64_t versionAtStart, int64_t nowMs, std::string body) {
    // A write that landed while the reply was being made leaves it uncached.
    if (versionAtStart != version.load()) return;
    std::lock_guard lock(mutex);
    if (entries.size() >= maxEntries) entries.clear();
    entries[key] = Entry{versionAtStart, nowMs, std::move(body)};
}

}  // namespace server
