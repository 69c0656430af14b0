// Where players are: the last reported pose of each player, forgotten after a
// few seconds without a report. Kept in memory; behind several server processes
// a player is seen only by clients whose reports reach the same process.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/records.h"

namespace server {

class PresenceTable {
public:
    explicit PresenceTable(int64_t forgetAfterMs) : forgetMs(forgetAfterMs) {}
    // Records the report and answers every player currently in its location.
    std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs);

private:
    struct Entry {
        protocol::PlayerPosInfo info;
        int64_t at = 0;
    };
    int64_t forgetMs;
    std::mutex mutex;
    std::unordered_map<std::string, Entry> players;
    int64_t lastSweepMs = 0;
};

}  // namespace server
