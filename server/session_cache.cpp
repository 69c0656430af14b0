// The session cache: a bounded map, or the shared store of sessions.
#include "server/session_cache.h"

namespace server {
namespace {

// Tokens are made per game start: the map is emptied before it grows past this.
constexpr size_t MAX_ROWS = 100000;

}  // namespace

std::optional<SessionRow> SessionCache::Get(const std::string& tokenHash, int64_t nowMs) {
    if (shared) return shared->Get(tokenHash);
    std::lock_guard lock(mutex);
    auto it = rows.find(tokenHash);
    if (it == rows.end()) return std::nullopt;
    if (nowMs >= it->second.second && nowMs - it->second.second < keepMs) return it->second.first;
    rows.erase(it);
    return std::nullopt;
}

void SessionCache::Fill(const SessionRow& row, int64_t nowMs) {
    if (shared) {
        shared->Fill(row, keepMs);
        return;
    }
    Keep(row, nowMs);
}

void SessionCache::Changed(const SessionRow& row, int64_t nowMs) {
    if (shared) {
        shared->Put(row, keepMs);
        return;
    }
    Keep(row, nowMs);
}

void SessionCache::Keep(const SessionRow& row, int64_t nowMs) {
    std::lock_guard lock(mutex);
    if (rows.size() >= MAX_ROWS) rows.clear();
    rows[row.tokenHash] = {row, nowMs};
}

}  // namespace server
