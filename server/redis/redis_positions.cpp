// A report costs the players of its own location and those gone silent since
// the last report, never the whole table.
#include "server/redis/redis_positions.h"

#include "protocol/json_mapping.h"

namespace server {
namespace {

// KEYS: report times of everyone, poses, locations. ARGV: user, location, pose,
// now, forget ms, key lifetime ms, prefix of the per-location sets. A
// location's set is named from its id inside the script, which a single Redis
// allows (a cluster would not).
constexpr const char* REPORT_SCRIPT = R"lua(
local user, place, now = ARGV[1], ARGV[2], tonumber(ARGV[4])
local oldest = string.format('%d', now - tonumber(ARGV[5]))
local lifetime = ARGV[6]
local function room(id) return ARGV[7] .. id end
-- Players silent too long, wherever they were; each is swept once.
local silent = redis.call('ZRANGEBYSCORE', KEYS[1], '-inf', '(' .. oldest)
for _, name in ipairs(silent) do
  local was = redis.call('HGET', KEYS[3], name)
  if was then redis.call('ZREM', room(was), name) end
  redis.call('HDEL', KEYS[2], name)
  redis.call('HDEL', KEYS[3], name)
end
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', '(' .. oldest)
-- A player is in one location: moving leaves no copy behind.
local was = redis.call('HGET', KEYS[3], user)
if was and was ~= place then redis.call('ZREM', room(was), user) end
redis.call('ZADD', KEYS[1], now, user)
redis.call('ZADD', room(place), now, user)
redis.call('HSET', KEYS[2], user, ARGV[3])
redis.call('HSET', KEYS[3], user, place)
for i = 1, 3 do redis.call('PEXPIRE', KEYS[i], lifetime) end
redis.call('PEXPIRE', room(place), lifetime)
local here = {}
for _, name in ipairs(redis.call('ZRANGEBYSCORE', room(place), oldest, '+inf')) do
  local pose = redis.call('HGET', KEYS[2], name)
  if pose then here[#here + 1] = pose end
end
return here
)lua";

}  // namespace

RedisPositions::RedisPositions(std::shared_ptr<RedisClient> r, std::string p)
    : redis(std::move(r)), report(REPORT_SCRIPT), prefix(std::move(p)) {}

std::vector<protocol::PlayerPosInfo> RedisPositions::Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                            int64_t forgetMs) {
    std::string pose = protocol::ToJson(info).dump();
    RedisReply reply =
        report.Run(*redis, 3, {prefix + "pos:at", prefix + "pos:pose", prefix + "pos:place", info.username,
                               info.locationId, pose, std::to_string(nowMs), std::to_string(forgetMs),
                               std::to_string(forgetMs * 2 + 1000), prefix + "pos:in:"});
    std::vector<protocol::PlayerPosInfo> here;
    for (const RedisReply& item : reply.items) {
        if (auto parsed = protocol::ParsePlayerPosInfo(item.text)) here.push_back(std::move(*parsed));
    }
    return here;
}

}  // namespace server
