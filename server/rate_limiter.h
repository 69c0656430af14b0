// Token-bucket rate limits by key (a session, an address), kept in memory per
// process. Behind several processes each enforces its own share, which only makes
// the limit looser by the number of processes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/server_config.h"

namespace server {

class RateLimiter {
public:
    explicit RateLimiter(RateLimit limit) : limit(limit) {}
    // True when a request of `key` may go ahead at `nowMs`; takes one token.
    // Otherwise `retryAfterSeconds` says when one will be there.
    bool Allow(const std::string& key, int64_t nowMs, int* retryAfterSeconds = nullptr);

private:
    struct Bucket {
        double tokens = 0;
        int64_t lastMs = 0;
    };
    RateLimit limit;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    int64_t lastSweepMs = 0;
};

}  // namespace server
