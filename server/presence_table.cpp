// Player positions by user name.
#include "server/presence_table.h"

namespace server {

std::vector<protocol::PlayerPosInfo> PresenceTable::Report(const protocol::PlayerPosInfo& info, int64_t nowMs) {
    if (shared) return shared->Report(info, nowMs, forgetMs);
    std::lock_guard lock(mutex);
    players[info.username] = Entry{info, nowMs};
    if (nowMs - lastSweepMs > forgetMs) {
        lastSweepMs = nowMs;
        std::erase_if(players, [&](const auto& item) { return nowMs - item.second.at > forgetMs; });
    }
    std::vector<protocol::PlayerPosInfo> here;
    for (const auto& [name, entry] : players) {
        if (nowMs - entry.at <= forgetMs && entry.info.locationId == info.locationId) here.push_back(entry.info);
    }
    return here;
}

}  // namespace server
