// Player positions by user name.
#include "server/presence_table.h"

#include "protocol/json_mapping.h"

namespace server {
namespace {

std::vector<std::string> Texts(const std::vector<protocol::PlayerPosInfo>& here) {
    std::vector<std::string> texts;
    texts.reserve(here.size());
    for (const protocol::PlayerPosInfo& p : here) texts.push_back(protocol::ToJsonText(p));
    return texts;
}

}  // namespace

// Fallback for a store that overrides only Report: its poses are serialised here, after the store
// has answered.
std::vector<std::string> SharedPositions::ReportJson(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                     int64_t forgetMs) {
    return Texts(Report(info, nowMs, forgetMs));
}

std::vector<std::string> PresenceTable::ReportJson(const protocol::PlayerPosInfo& info, int64_t nowMs) {
    if (shared) return shared->ReportJson(info, nowMs, forgetMs);
    // Report returns copies and has released the mutex by now, so turning poses into text holds up
    // no other report.
    return Texts(Report(info, nowMs));
}

std::vector<protocol::PlayerPosInfo> PresenceTable::Report(const protocol::PlayerPosInfo& info, int64_t nowMs) {
    if (shared) return shared->Report(info, nowMs, forgetMs);
    std::lock_guard lock(mutex);
    // Stored before the scan below, so the reporter is in its own answer.
    players[info.username] = Entry{info, nowMs};
    // Sweeps run more than forgetMs apart, so most reports skip walking the whole map to erase.
    if (nowMs - lastSweepMs > forgetMs) {
        lastSweepMs = nowMs;
        std::erase_if(players, [&](const auto& item) { return nowMs - item.second.at > forgetMs; });
    }
    std::vector<protocol::PlayerPosInfo> here;
    for (const auto& [name, entry] : players) {
        // The age test is still needed between sweeps: with forgetMs 5000, an entry from 1000
        // survives a sweep at 5500, and at 6500 only this test hides it.
        if (nowMs - entry.at <= forgetMs && entry.info.locationId == info.locationId) here.push_back(entry.info);
    }
    return here;
}

}  // namespace server
