// One script call writes a whole batch of poses with a handful of commands
// per place (not per player), and the reads of every place due for a refresh
// travel in the same pipeline.
#include "server/redis/redis_batched_positions.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "protocol/json_mapping.h"
#include "server/redis/silent_player_sweep.h"

namespace server {
namespace {

// KEYS: report times of everyone, locations. ARGV: now, forget ms, key
// lifetime ms, prefix of the per-location hashes, then per pose its user,
// location, pose text and report time. Players silent for longer than
// `forget` are swept from every location first, as the one-report script
// does; a player is in one location, so a move leaves no copy behind.
const std::string RECORD_BATCH = std::string(R"lua(
local at, places = KEYS[1], KEYS[2]
local now, forget, lifetime, roomPrefix = tonumber(ARGV[1]), tonumber(ARGV[2]), ARGV[3], ARGV[4]
local oldest = string.format('%d', now - forget)
local function room(id) return roomPrefix .. id end
)lua" + std::string(SWEEP_SILENT_PLAYERS_LUA) + R"lua(
local count = (#ARGV - 4) / 4
local users = {}
for k = 1, count do users[k] = ARGV[1 + 4 * k] end
local touched = {}
for i = 1, count, 500 do
  local last = math.min(i + 499, count)
  local was = redis.call('HMGET', places, unpack(users, i, last))
  local moved, times, byRoom = {}, {}, {}
  for k = i, last do
    local b = 1 + 4 * k
    local user, place, pose, when = ARGV[b], ARGV[b + 1], ARGV[b + 2], ARGV[b + 3]
    local before = was[k - i + 1]
    if before ~= place then
      if before then redis.call('HDEL', room(before), user) end
      moved[#moved + 1] = user
      moved[#moved + 1] = place
    end
    times[#times + 1] = when
    times[#times + 1] = user
    local fields = byRoom[place]
    if not fields then
      fields = {}
      byRoom[place] = fields
    end
    fields[#fields + 1] = user
    fields[#fields + 1] = pose
  end
  if #moved > 0 then redis.call('HSET', places, unpack(moved)) end
  redis.call('ZADD', at, unpack(times))
  for place, fields in pairs(byRoom) do
    redis.call('HSET', room(place), unpack(fields))
    touched[place] = true
  end
end
redis.call('PEXPIRE', at, lifetime)
redis.call('PEXPIRE', places, lifetime)
for place in pairs(touched) do redis.call('PEXPIRE', room(place), lifetime) end
return count
)lua");

// HGETALL's user names and poses. Poses are stored as ToJsonText writes them;
// anything else (a key written by hand) is left out rather than passed on.
std::shared_ptr<const std::vector<std::pair<std::string, std::string>>> Parse(RedisReply&& all) {
    auto here = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    here->reserve(all.items.size() / 2);
    for (size_t i = 0; i + 1 < all.items.size(); i += 2) {
        std::string& pose = all.items[i + 1].text;
        if (pose.size() >= 2 && pose.front() == '{' && pose.back() == '}')
            here->emplace_back(std::move(all.items[i].text), std::move(pose));
    }
    return here;
}

}  // namespace

RedisBatchedPositions::RedisBatchedPositions(std::shared_ptr<RedisClient> r, std::string p, PoseBatching b)
    : redis(std::move(r)), record(RECORD_BATCH), prefix(std::move(p)), batching(b) {
    flusher = std::thread([this] { FlushLoop(); });
}

RedisBatchedPositions::~RedisBatchedPositions() {
    try {
        Flush();  // what was reported last is not lost to a restart
    } catch (const std::exception&) {
    }
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    flusher.join();
}

std::vector<protocol::PlayerPosInfo> RedisBatchedPositions::Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                                   int64_t forgetMs) {
    std::vector<protocol::PlayerPosInfo> here;
    for (const std::string& text : ReportJson(info, nowMs, forgetMs)) {
        if (auto parsed = protocol::ParsePlayerPosInfo(text)) here.push_back(std::move(*parsed));
    }
    return here;
}

std::vector<std::string> RedisBatchedPositions::ReportJson(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                           int64_t forgetMs) {
    std::string pose = protocol::ToJsonText(info);
    enum class Step { Copy, Read, WriteAndRead } step = Step::Copy;
    {
        std::lock_guard lock(mutex);
        pending[info.username] = Pending{info.locationId, pose, nowMs};
        latestNow = std::max(latestNow, nowMs);
        latestForgetMs = forgetMs;
        Place& place = places[info.locationId];
        place.lastAskedAt = std::max(place.lastAskedAt, nowMs);
        // The copy answers with the new pose at once, so players reporting to
        // this process see each other without waiting for the next read.
        place.recent[info.username] = Recent{std::move(pose), nextBatch};
        if (failing || !place.players) {
            step = Step::WriteAndRead;
        } else if (nowMs - place.readAt >= batching.refreshMs && !place.reading) {
            place.reading = true;
            step = Step::Read;
        }
    }
    if (step == Step::WriteAndRead) WriteAndRead(Reads::One, info.locationId, nowMs, forgetMs);
    if (step == Step::Read) Read(info.locationId, nowMs);
    std::lock_guard lock(mutex);
    const Place& place = places[info.locationId];
    std::vector<std::string> here;
    here.reserve((place.players ? place.players->size() : 0) + place.recent.size());
    if (place.players) {
        for (const auto& [user, text] : *place.players) {
            if (!place.recent.contains(user)) here.push_back(text);
        }
    }
    for (const auto& [user, recent] : place.recent) here.push_back(recent.pose);
    return here;
}

void RedisBatchedPositions::Flush() {
    int64_t now = 0, forget = 0;
    {
        std::lock_guard lock(mutex);
        now = latestNow;
        forget = latestForgetMs;
    }
    WriteAndRead(Reads::All, "", now, forget);
}

void RedisBatchedPositions::Read(const std::string& place, int64_t nowMs) {
    uint64_t written = 0;
    {
        std::lock_guard lock(mutex);
        written = lastWritten;
    }
    RedisReply all;
    try {
        all = redis->Command({"HGETALL", prefix + "pos:poses:" + place});
    } catch (...) {
        std::lock_guard lock(mutex);
        places[place].reading = false;
        throw;
    }
    std::lock_guard lock(mutex);
    Place& copy = places[place];
    copy.reading = false;
    copy.players = Parse(std::move(all));
    copy.readAt = nowMs;
    std::erase_if(copy.recent, [&](const auto& item) { return item.second.batch <= written; });
}

void RedisBatchedPositions::WriteAndRead(Reads which, const std::string& place, int64_t nowMs, int64_t forgetMs) {
    std::lock_guard trip(roundTrip);
    std::unordered_map<std::string, Pending> batch;
    std::vector<std::string> reads;
    {
        std::lock_guard lock(mutex);
        if (which == Reads::One) {
            const Place& here = places[place];
            // Another report read it while this one waited for its turn.
            if (!failing && here.players && nowMs - here.readAt < batching.refreshMs) return;
            reads.push_back(place);
        } else {
            // Read a little before a copy is too old, so reports rarely wait;
            // places nobody has asked about for a while are dropped.
            const int64_t readAge = which == Reads::All ? 0 : batching.refreshMs * 3 / 4;
            for (auto it = places.begin(); it != places.end();) {
                if (nowMs - it->second.lastAskedAt > forgetMs) {
                    it = places.erase(it);
                    continue;
                }
                if (!it->second.players || nowMs - it->second.readAt >= readAge) reads.push_back(it->first);
                ++it;
            }
        }
        batch.swap(pending);
        if (!batch.empty()) ++nextBatch;
    }
    const uint64_t written = nextBatch - 1;  // every pose reported before this trip is in it or earlier
    if (batch.empty() && reads.empty()) return;

    std::vector<std::vector<std::string>> hvals;
    hvals.reserve(reads.size());
    for (const std::string& name : reads) hvals.push_back({"HGETALL", prefix + "pos:poses:" + name});
    std::vector<RedisReply> replies;
    try {
        if (batch.empty()) {
            replies = redis->Pipeline(hvals);
            for (const RedisReply& r : replies) {
                if (r.kind == RedisReply::Kind::Error) throw RedisError("redis: " + r.text);
            }
        } else {
            int64_t newest = 0;
            for (const auto& [user, p] : batch) newest = std::max(newest, p.at);
            std::vector<std::string> args = {prefix + "pos:at",
                                             prefix + "pos:place",
                                             std::to_string(newest),
                                             std::to_string(forgetMs),
                                             std::to_string(forgetMs * 2 + 1000),
                                             prefix + "pos:poses:"};
            args.reserve(args.size() + batch.size() * 4);
            for (auto& [user, p] : batch) {
                args.push_back(user);
                args.push_back(p.place);
                args.push_back(p.pose);
                args.push_back(std::to_string(p.at));
            }
            replies = record.RunThen(*redis, 2, args, hvals);
            replies.erase(replies.begin());
        }
    } catch (const RedisError&) {
        std::lock_guard lock(mutex);
        failing = true;
        // Not written: kept for the next round trip unless a newer pose came meanwhile.
        for (auto& [user, p] : batch) pending.try_emplace(user, std::move(p));
        throw;
    }
    std::lock_guard lock(mutex);
    failing = false;
    lastWritten = std::max(lastWritten, written);
    for (size_t i = 0; i < reads.size() && i < replies.size(); ++i) {
        Place& copy = places[reads[i]];
        copy.players = Parse(std::move(replies[i]));
        copy.readAt = nowMs;
        // What was written before the read is in the copy now.
        std::erase_if(copy.recent, [&](const auto& item) { return item.second.batch <= written; });
    }
}

void RedisBatchedPositions::FlushLoop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        wake.wait_for(lock, std::chrono::milliseconds(batching.flushMs), [this] { return stopping; });
        if (stopping || latestNow == 0) continue;
        const int64_t now = latestNow, forget = latestForgetMs;
        lock.unlock();
        try {
            WriteAndRead(Reads::Due, "", now, forget);
        } catch (const std::exception&) {
            // Marked failing: reports go to Redis themselves and answer its error.
        }
        lock.lock();
    }
}

}  // namespace server
