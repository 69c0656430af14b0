// Sessions read in the last few seconds, so most requests skip the store. In
// one process the cache is a map here; behind several processes (SharedSessions,
// e.g. in Redis) it lives where all of them see it, so a logout or a user
// bound through one process holds on every other at once, never after the
// cache's seconds run out. A change made through a process always overwrites
// the shared entry, while a row read from the store only fills an empty one:
// a read that raced a change cannot put the old row back.
//
// Depends on the storage's session row only; must not depend on HTTP or on
// any one way of sharing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/storage.h"

namespace server {

class SharedSessions {
public:
    virtual ~SharedSessions() = default;
    virtual std::optional<SessionRow> Get(const std::string& tokenHash) = 0;
    // Keeps `row` for `keepMs` unless an entry is there.
    virtual void Fill(const SessionRow& row, int64_t keepMs) = 0;
    // Keeps `row` for `keepMs` in place of any entry.
    virtual void Put(const SessionRow& row, int64_t keepMs) = 0;
};

class SessionCache {
public:
    explicit SessionCache(int64_t keepMs, std::shared_ptr<SharedSessions> shared = nullptr)
        : keepMs(keepMs), shared(std::move(shared)) {}

    std::optional<SessionRow> Get(const std::string& tokenHash, int64_t nowMs);
    // A row just read from the store.
    void Fill(const SessionRow& row, int64_t nowMs);
    // A row this process has just changed (bound to a user, ended).
    void Changed(const SessionRow& row, int64_t nowMs);
    // Kept in the shared store rather than here.
    bool Shared() const { return shared != nullptr; }

private:
    void Keep(const SessionRow& row, int64_t nowMs);
    int64_t keepMs;
    std::shared_ptr<SharedSessions> shared;
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<SessionRow, int64_t>> rows;  // token hash -> row, when kept
};

}  // namespace server
