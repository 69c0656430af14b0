// Where players are: the last reported pose of each player, forgotten after a
// few seconds without a report. Kept in memory by default, where a player is
// seen only by clients whose reports reach the same process; with a shared
// position store (SharedPositions, e.g. in Redis) every process sees every player.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/records.h"

namespace server {

// The position table kept where every server process sees it.
class SharedPositions {
public:
    virtual ~SharedPositions() = default;
    // As PresenceTable::Report, forgetting players silent for more than `forgetMs`.
    virtual std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                        int64_t forgetMs) = 0;
};

class PresenceTable {
public:
    explicit PresenceTable(int64_t forgetAfterMs, std::shared_ptr<SharedPositions> shared = nullptr)
        : forgetMs(forgetAfterMs), shared(std::move(shared)) {}
    // Records the report and answers every player currently in its location.
    std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs);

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
