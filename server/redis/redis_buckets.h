// Rate-limit token buckets in Redis, so every server process on one Redis
// draws on one allowance per key. A bucket is a hash of its tokens and the
// time it was last filled, changed by one Lua script so that two processes
// never both take the last token; it expires once it would be full again.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <memory>
#include <string>

#include "server/rate_limiter.h"
#include "server/redis/redis_client.h"

namespace server {

class RedisBuckets final : public SharedBuckets {
public:
    // Keys are `prefix` + the limiter's name + its key.
    RedisBuckets(std::shared_ptr<RedisClient> redis, std::string prefix);
    bool Take(const std::string& key, RateLimit limit, int64_t nowMs, int* retryAfterSeconds) override;

private:
    std::shared_ptr<RedisClient> redis;
    RedisScript take;
    std::string prefix;
};

}  // namespace server
