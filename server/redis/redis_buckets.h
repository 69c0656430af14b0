// Rate-limit token buckets in Redis, so every server process on one Redis
// draws on one allowance per key. A bucket is a hash of its tokens and the
// time it was last filled, changed by one Lua script so that two processes
// never both take the last token; it expires once it would be full again.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/rate_limiter.h"
#include "server/redis/redis_client.h"

namespace server {

class RedisBuckets final : public SharedBuckets {
public:
    // Keys are `prefix` + the limiter's name + its key.
    RedisBuckets(std::shared_ptr<RedisClient> redis, std::string prefix);
    bool Take(const std::string& key, RateLimit limit, int64_t nowMs, int* retryAfterSeconds) override;
    // One script for all the buckets: one round trip.
    bool TakeInOrder(const std::vector<std::pair<std::string, RateLimit>>& takes, int64_t nowMs,
                     int* retryAfterSeconds) override;

    // The Lua function `take(key, rate, burst, now, ttl)` that the script
    // runs, for other scripts that take a token along with their own work;
    // it answers 1 (taken) or 0 and the seconds to wait as text.
    static const char* const TAKE_FUNCTION;
    // take()'s arguments after the key, for `limit` at `nowMs`.
    static std::vector<std::string> TakeArguments(RateLimit limit, int64_t nowMs);
    // Retry-After's seconds from take()'s wait.
    static int RetryAfter(const std::string& waitText);

private:
    std::shared_ptr<RedisClient> redis;
    RedisScript take;
    RedisScript takeInOrder;
    std::string prefix;
};

}  // namespace server
