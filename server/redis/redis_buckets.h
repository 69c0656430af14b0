// Rate-limit token buckets in Redis, so every server process on one Redis
// draws on one allowance per key. A bucket is a hash of its tokens and the
// time it was last filled, changed by one Lua script so that two processes
// never both take the last token; it expires once it would be full again.
// The requests of one process that arrive while its last call is on the way
// go together in the next call, each taking its buckets in turn as if alone:
// under load a round trip carries many requests' allowances, and a request
// waits at most for the call under way and its own.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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
    // One script for all the buckets, shared with the requests waiting beside it.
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
    struct Waiting {
        const std::vector<std::pair<std::string, RateLimit>>* takes = nullptr;
        int64_t nowMs = 0;
        bool done = false;
        bool allowed = false;
        std::string wait;
        std::exception_ptr error;
    };
    // One call for every request in `group`, filling in their answers.
    void RunGroup(const std::vector<Waiting*>& group);

    std::shared_ptr<RedisClient> redis;
    RedisScript takeGroup;
    std::string prefix;
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<Waiting*> queue;
    bool calling = false;  // a call is on the way
};

}  // namespace server
