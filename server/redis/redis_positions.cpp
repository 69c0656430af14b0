// A report costs the players of its own location and those gone silent since
// the last report, never the whole table; the poses of a location come back in
// a few HMGETs, not one read per player.
#include "server/redis/redis_positions.h"

#include "protocol/json_mapping.h"
#include "server/redis/redis_buckets.h"
#include "server/redis/redis_sessions.h"

namespace server {
namespace {

// Records a report and lists the poses of its location. Expects the locals
// at, poses, places (the three keys), user, place, pose, now, forget, lifetime
// and roomPrefix; leaves the poses in `here`. A location's set is named from
// its id inside the script, which a single Redis allows (a cluster would not).
constexpr const char* RECORD = R"lua(
local oldest = string.format('%d', now - tonumber(forget))
local function room(id) return roomPrefix .. id end
-- Players silent too long, wherever they were; each is swept once.
local silent = redis.call('ZRANGEBYSCORE', at, '-inf', '(' .. oldest)
if #silent > 0 then
  for i = 1, #silent, 500 do
    local last = math.min(i + 499, #silent)
    local rooms = redis.call('HMGET', places, unpack(silent, i, last))
    for j = i, last do
      local was = rooms[j - i + 1]
      if was then redis.call('ZREM', room(was), silent[j]) end
    end
    redis.call('HDEL', poses, unpack(silent, i, last))
    redis.call('HDEL', places, unpack(silent, i, last))
  end
  redis.call('ZREMRANGEBYSCORE', at, '-inf', '(' .. oldest)
end
-- A player is in one location: moving leaves no copy behind.
local was = redis.call('HGET', places, user)
if was and was ~= place then redis.call('ZREM', room(was), user) end
redis.call('ZADD', at, now, user)
redis.call('ZADD', room(place), now, user)
redis.call('HSET', poses, user, pose)
redis.call('HSET', places, user, place)
for _, key in ipairs({at, poses, places, room(place)}) do redis.call('PEXPIRE', key, lifetime) end
local names = redis.call('ZRANGEBYSCORE', room(place), oldest, '+inf')
for i = 1, #names, 500 do
  for _, found in ipairs(redis.call('HMGET', poses, unpack(names, i, math.min(i + 499, #names)))) do
    if found then here[#here + 1] = found end
  end
end
)lua";

// KEYS: report times of everyone, poses, locations. ARGV: user, location, pose,
// now, forget ms, key lifetime ms, prefix of the per-location sets.
constexpr const char* REPORT_HEAD = R"lua(
local at, poses, places = KEYS[1], KEYS[2], KEYS[3]
local user, place, pose, now = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local forget, lifetime, roomPrefix = ARGV[5], ARGV[6], ARGV[7]
local here = {}
)lua";
constexpr const char* REPORT_TAIL = "\nreturn here\n";

// KEYS: the three of the report, the session's key, then one per bucket. ARGV:
// the seven of the report, the token hash, game id and issued number the
// session row must hold, the bucket count, then take()'s four arguments per
// bucket. Answers {0, row or nothing} when the session does not pass (nothing
// taken or written), {1, row, wait} when a bucket refuses, {2, row, poses...}
// when the report is recorded.
constexpr const char* GUARDED_HEAD = R"lua(
local at, poses, places = KEYS[1], KEYS[2], KEYS[3]
local user, place, pose, now = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local forget, lifetime, roomPrefix = ARGV[5], ARGV[6], ARGV[7]
local row = redis.call('GET', KEYS[4])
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
  local allowed, wait = take(KEYS[4 + b], ARGV[a + 1], ARGV[a + 2], ARGV[a + 3], ARGV[a + 4])
  if allowed == 0 then return {1, row, wait} end
end
local here = {2, row}
)lua";

std::vector<protocol::PlayerPosInfo> Poses(const std::vector<RedisReply>& items, size_t from) {
    std::vector<protocol::PlayerPosInfo> here;
    for (size_t i = from; i < items.size(); ++i) {
        if (auto parsed = protocol::ParsePlayerPosInfo(items[i].text)) here.push_back(std::move(*parsed));
    }
    return here;
}

}  // namespace

RedisPositions::RedisPositions(std::shared_ptr<RedisClient> r, std::string p, std::string sessionPrefix,
                               std::string bucketPrefix)
    : redis(std::move(r)),
      report(std::string(REPORT_HEAD) + RECORD + REPORT_TAIL),
      guarded(std::string(RedisBuckets::TAKE_FUNCTION) + GUARDED_HEAD + RECORD + REPORT_TAIL),
      prefix(std::move(p)),
      sessionPrefix(std::move(sessionPrefix)),
      bucketPrefix(std::move(bucketPrefix)) {}

std::vector<std::string> RedisPositions::ReportArguments(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                         int64_t forgetMs) const {
    return {info.username,
            info.locationId,
            protocol::ToJson(info).dump(),
            std::to_string(nowMs),
            std::to_string(forgetMs),
            std::to_string(forgetMs * 2 + 1000),
            prefix + "pos:in:"};
}

std::vector<protocol::PlayerPosInfo> RedisPositions::Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                            int64_t forgetMs) {
    std::vector<std::string> args = {prefix + "pos:at", prefix + "pos:pose", prefix + "pos:place"};
    for (std::string& a : ReportArguments(info, nowMs, forgetMs)) args.push_back(std::move(a));
    return Poses(report.Run(*redis, 3, args).items, 0);
}

std::optional<GuardedReport> RedisPositions::ReportGuarded(const ReportGuard& guard,
                                                          const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                          int64_t forgetMs) {
    if (sessionPrefix.empty()) return std::nullopt;
    std::vector<std::string> args = {prefix + "pos:at", prefix + "pos:pose", prefix + "pos:place",
                                     sessionPrefix + guard.tokenHash};
    for (const auto& [name, limit] : guard.takes) args.push_back(bucketPrefix + name);
    const size_t keyCount = args.size();
    for (std::string& a : ReportArguments(info, nowMs, forgetMs)) args.push_back(std::move(a));
    args.insert(args.end(), {guard.tokenHash, guard.gameId, guard.numberText, std::to_string(guard.takes.size())});
    for (const auto& [name, limit] : guard.takes) {
        for (std::string& a : RedisBuckets::TakeArguments(limit, nowMs)) args.push_back(std::move(a));
    }
    RedisReply reply = guarded.Run(*redis, keyCount, args);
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
    out.here = Poses(items, 2);
    return out;
}

}  // namespace server
