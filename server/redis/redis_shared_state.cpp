// One connection pool serves every part; the position table reads the
// sessions and takes the buckets where those parts keep them.
#include "server/redis/redis_shared_state.h"

#include "server/redis/redis_buckets.h"
#include "server/redis/redis_positions.h"
#include "server/redis/redis_sessions.h"
#include "server/redis/redis_votes.h"

namespace server {

void UseRedis(SharedState& state, const RedisAddress& address, int timeoutMs, const std::string& prefix) {
    UseRedis(state, ConnectRedis(address, timeoutMs), prefix);
}

void UseRedis(SharedState& state, std::shared_ptr<RedisClient> redis, const std::string& prefix) {
    const std::string bucketPrefix = prefix + "rl:";
    auto sessions = std::make_shared<RedisSessions>(redis, prefix);
    state.buckets = std::make_shared<RedisBuckets>(redis, bucketPrefix);
    state.positions = std::make_shared<RedisPositions>(redis, prefix, sessions->KeyPrefix(), bucketPrefix);
    state.votes = std::make_shared<RedisVotes>(redis, prefix);
    state.sessions = std::move(sessions);
}

}  // namespace server
