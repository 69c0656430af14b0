// A player is one entry in each key, so moving to another location leaves no
// copy behind in the old one.
#include "server/redis/redis_positions.h"

#include "protocol/json_mapping.h"

namespace server {
namespace {

// KEYS: report times, poses, locations. ARGV: user, location, pose, now, forget ms, key lifetime ms.
constexpr const char* REPORT_SCRIPT = R"lua(
local now = tonumber(ARGV[4])
local oldest = now - tonumber(ARGV[5])
redis.call('ZADD', KEYS[1], now, ARGV[1])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
redis.call('HSET', KEYS[3], ARGV[1], ARGV[2])
local silent = redis.call('ZRANGEBYSCORE', KEYS[1], '-inf', '(' .. string.format('%d', oldest))
for _, name in ipairs(silent) do
  redis.call('HDEL', KEYS[2], name)
  redis.call('HDEL', KEYS[3], name)
end
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', '(' .. string.format('%d', oldest))
for i = 1, 3 do redis.call('PEXPIRE', KEYS[i], ARGV[6]) end
local here = {}
for _, name in ipairs(redis.call('ZRANGEBYSCORE', KEYS[1], string.format('%d', oldest), '+inf')) do
  if redis.call('HGET', KEYS[3], name) == ARGV[2] then
    local pose = redis.call('HGET', KEYS[2], name)
    if pose then here[#here + 1] = pose end
  end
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
                               std::to_string(forgetMs * 2 + 1000)});
    std::vector<protocol::PlayerPosInfo> here;
    for (const RedisReply& item : reply.items) {
        if (auto parsed = protocol::ParsePlayerPosInfo(item.text)) here.push_back(std::move(*parsed));
    }
    return here;
}

}  // namespace server
