// The session cache: a bounded map, kept alone or in front of the shared store.
#include "server/session_cache.h"

namespace server {
namespace {

// Tokens are made per game start: the map is emptied before it grows past this.
constexpr size_t MAX_ROWS = 100000;

}  // namespace

void SessionCache::ReadChanges(int64_t nowMs) {
    std::string from;
    {
        std::lock_guard lock(mutex);
        // One reader at a time; the others go on with the copies as they are.
        if (reading || (!cursor.empty() && nowMs - lastReadMs < pollMs && nowMs >= lastReadMs)) return;
        reading = true;
        from = cursor;
    }
    std::optional<std::vector<std::string>> changed;
    try {
        changed = shared->ChangesSince(from);
    } catch (...) {
        std::lock_guard lock(mutex);
        reading = false;
        // Changes may be missed until the store answers again.
        rows.clear();
        cursor.clear();
        ++drops;
        throw;
    }
    std::lock_guard lock(mutex);
    reading = false;
    lastReadMs = nowMs;
    cursor = from;
    if (!changed) {
        rows.clear();
        ++drops;
    } else if (!changed->empty()) {
        for (const std::string& hash : *changed) rows.erase(hash);
        ++drops;
    }
}

std::optional<SessionRow> SessionCache::Get(const std::string& tokenHash, int64_t nowMs) {
    if (shared) ReadChanges(nowMs);
    uint64_t dropsBefore = 0;
    {
        std::lock_guard lock(mutex);
        auto it = rows.find(tokenHash);
        if (it != rows.end()) {
            if (nowMs >= it->second.second && nowMs - it->second.second < keepMs) return it->second.first;
            rows.erase(it);
        }
        dropsBefore = drops;
    }
    if (!shared) return std::nullopt;
    auto row = shared->Get(tokenHash);
    if (row) {
        std::lock_guard lock(mutex);
        if (drops == dropsBefore) {
            if (rows.size() >= MAX_ROWS) rows.clear();
            rows[row->tokenHash] = {*row, nowMs};
        }
    }
    return row;
}

void SessionCache::Fill(const SessionRow& row, int64_t nowMs) {
    if (shared) {
        // Kept here only once read back: the shared entry may be a newer change.
        shared->Fill(row, keepMs);
        return;
    }
    Keep(row, nowMs);
}

void SessionCache::Changed(const SessionRow& row, int64_t nowMs) {
    if (shared) shared->Put(row, keepMs);
    Keep(row, nowMs);
}

void SessionCache::Keep(const SessionRow& row, int64_t nowMs) {
    std::lock_guard lock(mutex);
    if (rows.size() >= MAX_ROWS) rows.clear();
    rows[row.tokenHash] = {row, nowMs};
}

}  // namespace server
