// One connection pool serves every part.
#include "server/redis/redis_shared_state.h"

#include "server/redis/redis_buckets.h"
#include "server/redis/redis_sessions.h"
#include "server/redis/redis_votes.h"

namespace server {

// ConnectRedis is evaluated before the other overload is entered, so when it throws, none of
// `state`'s parts has been replaced.
void UseRedis(SharedState& state, const RedisAddress& address, int timeoutMs, const std::string& prefix,
              PoseBatching poses) {
    UseRedis(state, ConnectRedis(address, timeoutMs), prefix, poses);
}

void UseRedis(SharedState& state, std::shared_ptr<RedisClient> redis, const std::string& prefix,
              PoseBatching poses) {
    // All four share the one client through copies of the pointer. RedisVotes and RedisSessions
    // add their own "vote:" and "session:" to the bare prefix.
    state.buckets = std::make_shared<RedisBuckets>(redis, prefix + "rl:");
    state.positions = std::make_shared<RedisBatchedPositions>(redis, prefix, poses);
    state.votes = std::make_shared<RedisVotes>(redis, prefix);
    state.sessions = std::make_shared<RedisSessions>(redis, prefix);
}

}  // namespace server
