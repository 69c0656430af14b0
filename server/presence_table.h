// Where players are: the last reported pose of each player, forgotten after a
// few seconds without a report. Kept in memory by default, where a player is
// seen only by clients whose reports reach the same process; with a shared
// position store (SharedPositions, e.g. in Redis) every process sees every player.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/records.h"
#include "server/server_config.h"
#include "server/storage.h"

namespace server {

// What a report must pass before it counts: the session its token names,
// still running, and a token from each allowance in turn.
struct ReportGuard {
    std::string tokenHash;
    std::string gameId;      // as the token names it; the session row must hold the same
    std::string numberText;  // the token's issued number, as written in the token
    // Bucket names (RateLimiter::SharedName) and their limits; the first
    // refusal stops, leaving the later buckets untouched.
    std::vector<std::pair<std::string, RateLimit>> takes;
};

struct GuardedReport {
    // The session row as the shared session cache holds it (nothing: not there).
    std::optional<SessionRow> session;
    // False when the row was missing, named another game or number, or had
    // ended: then nothing was taken or recorded, and the caller goes the long way.
    bool passed = false;
    bool allowed = false;  // every allowance gave its token and the report was recorded
    int retryAfterSeconds = 1;
    // When allowed: the players Report would answer, each as the compact JSON
    // text of its PlayerPosInfo (protocol::ToJsonText), so the reply is made
    // without reading and writing every pose again.
    std::vector<std::string> hereJson;
};

// The position table kept where every server process sees it.
class SharedPositions {
public:
    virtual ~SharedPositions() = default;
    // As PresenceTable::Report, forgetting players silent for more than `forgetMs`.
    virtual std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                        int64_t forgetMs) = 0;
    // As Report, each player as the compact JSON text of its PlayerPosInfo
    // (protocol::ToJsonText), for a store that keeps poses as text.
    virtual std::vector<std::string> ReportJson(const protocol::PlayerPosInfo& info, int64_t nowMs, int64_t forgetMs);
    // The session, the allowances and the report in one step, for a store
    // that also keeps the session cache and the buckets; nothing when it
    // cannot (the caller checks and reports one by one).
    virtual std::optional<GuardedReport> ReportGuarded(const ReportGuard& guard, const protocol::PlayerPosInfo& info,
                                                       int64_t nowMs, int64_t forgetMs) {
        (void)guard, (void)info, (void)nowMs, (void)forgetMs;
        return std::nullopt;
    }
};

class PresenceTable {
public:
    explicit PresenceTable(int64_t forgetAfterMs, std::shared_ptr<SharedPositions> shared = nullptr)
        : forgetMs(forgetAfterMs), shared(std::move(shared)) {}
    // Records the report and answers every player currently in its location.
    std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs);
    // The same, each player as the compact JSON text of its PlayerPosInfo.
    std::vector<std::string> ReportJson(const protocol::PlayerPosInfo& info, int64_t nowMs);
    // SharedPositions::ReportGuarded on the shared table; nothing in memory.
    std::optional<GuardedReport> ReportGuarded(const ReportGuard& guard, const protocol::PlayerPosInfo& info,
                                               int64_t nowMs) {
        if (!shared) return std::nullopt;
        return shared->ReportGuarded(guard, info, nowMs, forgetMs);
    }

private:
    struct Entry {
        protocol::PlayerPosInfo info;
        int64_t at = 0;
    };
    int64_t forgetMs;
    std::shared_ptr<SharedPositions> shared;
    std::mutex mutex;
    std::unordered_map<std::string, Entry> players;
    int64_t lastSweepMs = 0;
};

}  // namespace server
