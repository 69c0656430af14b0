// EXISTS and SET with PX: one round trip each.
#include "server/redis/redis_votes.h"

#include <algorithm>

namespace server {
namespace {

constexpr int64_t MAX_LIFETIME_MS = 24LL * 60 * 60 * 1000;

}  // namespace

bool RedisVotes::Known(const std::string& digest) {
    return redis->Command({"EXISTS", prefix + "vote:" + digest}).integer > 0;
}

void RedisVotes::Remember(const std::string& digest, int64_t lifetimeMs) {
    int64_t lifetime = lifetimeMs > 0 ? std::min(lifetimeMs, MAX_LIFETIME_MS) : MAX_LIFETIME_MS;
    redis->Command({"SET", prefix + "vote:" + digest, "1", "PX", std::to_string(lifetime)});
}

}  // namespace server
