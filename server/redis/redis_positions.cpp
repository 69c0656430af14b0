// A report costs the players of its own location and those gone silent since
// the last report, never the whole table; the poses of a location come back as
// one HVALS joined into one string, not one read and one reply item per player.
#include "server/redis/redis_positions.h"

#include <string>

#include "protocol/json_mapping.h"
#include "server/redis/redis_buckets.h"
#include "server/redis/redis_sessions.h"
#include "server/redis/silent_player_sweep.h"

namespace server {
namespace {

// Records a report. Expects the locals at, places (the two keys), user,
// place, pose, now, forget, lifetime and roomPrefix. A location's hash is
// named from its id inside the script, which a single Redis allows (a cluster
// would not). Silent players are swept from every location first, so a
// location's hash holds only players heard from within `forget`: HVALS sent
// right after the script, in the same round trip, is the answer. The read is
// left out of the script because a script's reply is converted to Lua and back
// item by item, which costs Redis several times what the plain command does.
const std::string RECORD = std::string(R"lua(
local oldest = string.format('%d', now - tonumber(forget))
local function room(id) return roomPrefix .. id end
-- Players silent too long, wherever they were; each is swept once.
)lua" + std::string(SWEEP_SILENT_PLAYERS_LUA) + R"lua(
-- A player is in one location: moving leaves no copy behind.
local was = redis.call('HGET', places, user)
if was ~= place then
  if was then redis.call('HDEL', room(was), user) end
  redis.call('HSET', places, user, place)
end
redis.call('ZADD', at, now, user)
redis.call('HSET', room(place), user, pose)
for _, key in ipairs({at, places, room(place)}) do redis.call('PEXPIRE', key, lifetime) end
)lua");

// KEYS: report times of everyone, locations. ARGV: user, location, pose,
// now, forget ms, key lifetime ms, prefix of the per-location hashes.
constexpr const char* REPORT_HEAD = R"lua(
local at, places = KEYS[1], KEYS[2]
local user, place, pose, now = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local forget, lifetime, roomPrefix = ARGV[5], ARGV[6], ARGV[7]
)lua";
constexpr const char* REPORT_TAIL = "\nreturn 1\n";

// KEYS: the two of the report, the session's key, then one per bucket. ARGV:
// the seven of the report, the token hash, game id and issued number the
// session row must hold, the bucket count, then take()'s four arguments per
// bucket. Answers {0, row or nothing} when the session does not pass (nothing
// taken or written), {1, row, wait} when a bucket refuses, {2, row} when the
// report is recorded.
constexpr const char* GUARDED_HEAD = R"lua(
local at, places = KEYS[1], KEYS[2]
local user, place, pose, now = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local forget, lifetime, roomPrefix = ARGV[5], ARGV[6], ARGV[7]
local row = redis.call('GET', KEYS[3])
if not row then return {0} end
-- The session row: seven fields, each ended by the unit separator.
local fields = {}
for field in string.gmatch(row, '([^\031]*)\031') do fields[#fields + 1] = field end
local validUntil = tonumber(fields[4])
if #fields ~= 7 or fields[1] ~= ARGV[8] or fields[2] ~= ARGV[9] or fields[3] ~= ARGV[10] or
   validUntil == nil or not (now < validUntil) then
  return {0, row}
end
for b = 1, tonumber(ARGV[11]) do
  local a = 11 + (b - 1) * 4
  local allowed, wait = take(KEYS[3 + b], ARGV[a + 1], ARGV[a + 2], ARGV[a + 3], ARGV[a + 4])
  if allowed == 0 then return {1, row, wait} end
end
)lua";
constexpr const char* GUARDED_TAIL = "\nreturn {2, row}\n";

// Poses are stored as ToJsonText writes them; anything else (a key written by
// hand) is left out rather than passed on.
std::vector<std::string> PoseTexts(RedisReply&& poses) {
    std::vector<std::string> here;
    here.reserve(poses.items.size());
    for (RedisReply& item : poses.items) {
        if (item.text.size() >= 2 && item.text.front() == '{' && item.text.back() == '}')
            here.push_back(std::move(item.text));
    }
    return here;
}

std::vector<protocol::PlayerPosInfo> Poses(const RedisReply& poses) {
    std::vector<protocol::PlayerPosInfo> here;
    here.reserve(poses.items.size());
    for (const RedisReply& item : poses.items) {
        if (auto parsed = protocol::ParsePlayerPosInfo(item.text)) here.push_back(std::move(*parsed));
    }
    return here;
}

}  // namespace

RedisPositions::RedisPositions(std::shared_ptr<RedisClient> r, std::string p, std::string sessionPrefix,
                               std::string bucketPrefix)
    : redis(std::move(r)),
      report(std::string(REPORT_HEAD) + RECORD + REPORT_TAIL),
      guarded(std::string(RedisBuckets::TAKE_FUNCTION) + GUARDED_HEAD + RECORD + GUARDED_TAIL),
      prefix(std::move(p)),
      sessionPrefix(std::move(sessionPrefix)),
      bucketPrefix(std::move(bucketPrefix)) {}

std::vector<std::string> RedisPositions::ReportArguments(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                         int64_t forgetMs) const {
    return {info.username,
            info.locationId,
            protocol::ToJsonText(info),
            std::to_string(nowMs),
            std::to_string(forgetMs),
            std::to_string(forgetMs * 2 + 1000),
            PlacePrefix()};
}

std::vector<protocol::PlayerPosInfo> RedisPositions::Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                            int64_t forgetMs) {
    std::vector<std::string> args = {prefix + "pos:at", prefix + "pos:place"};
    for (std::string& a : ReportArguments(info, nowMs, forgetMs)) args.push_back(std::move(a));
    auto replies = report.RunThen(*redis, 2, args, {{"HVALS", PlacePrefix() + info.locationId}});
    return Poses(replies.at(1));
}

std::optional<GuardedReport> RedisPositions::ReportGuarded(const ReportGuard& guard,
                                                          const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                          int64_t forgetMs) {
    if (sessionPrefix.empty()) return std::nullopt;
    std::vector<std::string> args = {prefix + "pos:at", prefix + "pos:place", sessionPrefix + guard.tokenHash};
    for (const auto& [name, limit] : guard.takes) args.push_back(bucketPrefix + name);
    const size_t keyCount = args.size();
    for (std::string& a : ReportArguments(info, nowMs, forgetMs)) args.push_back(std::move(a));
    args.insert(args.end(), {guard.tokenHash, guard.gameId, guard.numberText, std::to_string(guard.takes.size())});
    for (const auto& [name, limit] : guard.takes) {
        for (std::string& a : RedisBuckets::TakeArguments(limit, nowMs)) args.push_back(std::move(a));
    }
    auto replies = guarded.RunThen(*redis, keyCount, args, {{"HVALS", PlacePrefix() + info.locationId}});
    const RedisReply& reply = replies.at(0);
    const std::vector<RedisReply>& items = reply.items;
    if (reply.kind != RedisReply::Kind::Array || items.empty() || items[0].kind != RedisReply::Kind::Integer)
        throw RedisError("redis: unexpected answer from the position script");
    GuardedReport out;
    if (items.size() > 1 && items[1].kind == RedisReply::Kind::Text) {
        out.session = RedisSessions::Decode(items[1].text);
        if (out.session && out.session->tokenHash != guard.tokenHash) out.session.reset();
    }
    const int64_t outcome = items[0].integer;
    if (outcome == 0) return out;
    out.passed = true;
    if (outcome == 1) {
        out.retryAfterSeconds = RedisBuckets::RetryAfter(items.size() > 2 ? items[2].text : "");
        return out;
    }
    out.allowed = true;
    out.hereJson = PoseTexts(std::move(replies.at(1)));
    return out;
}

}  // namespace server
