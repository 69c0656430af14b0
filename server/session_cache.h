// Sessions read in the last while, so most requests skip the store. In one
// process the cache is a map here. Behind several processes (SharedSessions,
// e.g. in Redis) the rows live where all of them see it, and each process
// keeps its own copies in front of it: a copy is dropped when any process
// changes that session (a logout, a user bound), which every process learns
// from the shared store's list of changes, read at most every `pollMs`. So a
// change made through one process holds on every other within `pollMs`, and
// a process asks the shared store only for a session it does not hold or
// holds for longer than the cache's lifetime. A change made through a process
// always overwrites the shared entry, while a row read from the store only
// fills an empty one: a read that raced a change cannot put the old row back.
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
#include <vector>

#include "server/storage.h"

namespace server {

class SharedSessions {
public:
    virtual ~SharedSessions() = default;
    virtual std::optional<SessionRow> Get(const std::string& tokenHash) = 0;
    // Keeps `row` for `keepMs` unless an entry is there.
    virtual void Fill(const SessionRow& row, int64_t keepMs) = 0;
    // Keeps `row` for `keepMs` in place of any entry, and lists it as changed.
    virtual void Put(const SessionRow& row, int64_t keepMs) = 0;
    // The token hashes Put through any process since `cursor` (empty at
    // first), which it moves on. Nothing when that cannot be told (the first
    // call, or changes dropped before they were read): then every copy kept
    // elsewhere may be out of date.
    virtual std::optional<std::vector<std::string>> ChangesSince(std::string& cursor) {
        (void)cursor;
        return std::nullopt;
    }
};

class SessionCache {
public:
    explicit SessionCache(int64_t keepMs, std::shared_ptr<SharedSessions> shared = nullptr, int64_t pollMs = 100)
        : keepMs(keepMs), pollMs(pollMs), shared(std::move(shared)) {}

    std::optional<SessionRow> Get(const std::string& tokenHash, int64_t nowMs);
    // A row just read from the store.
    void Fill(const SessionRow& row, int64_t nowMs);
    // A row this process has just changed (bound to a user, ended).
    void Changed(const SessionRow& row, int64_t nowMs);
    // Kept in the shared store rather than here.
    bool Shared() const { return shared != nullptr; }

private:
    // Drops the copies of sessions changed elsewhere, at most every pollMs.
    void ReadChanges(int64_t nowMs);
    void Keep(const SessionRow& row, int64_t nowMs);
    int64_t keepMs;
    int64_t pollMs;
    std::shared_ptr<SharedSessions> shared;
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<SessionRow, int64_t>> rows;  // token hash -> row, when kept
    // Shared changes: where the next read starts, when the last was made, and
    // a count of reads that dropped copies, so that a row read from the shared
    // store before such a read is not kept after it.
    std::string cursor;
    int64_t lastReadMs = 0;
    bool reading = false;
    uint64_t drops = 0;
};

}  // namespace server
