// Token-bucket rate limits by key (a session, an address). By default kept in
// memory per process; with a shared bucket store (SharedBuckets, e.g. in Redis)
// every server process draws on one allowance per key.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/server_config.h"

namespace server {

// Token buckets kept where every server process sees them.
class SharedBuckets {
public:
    virtual ~SharedBuckets() = default;
    // As RateLimiter::Allow, for the bucket `key` filled by `limit`.
    virtual bool Take(const std::string& key, RateLimit limit, int64_t nowMs, int* retryAfterSeconds) = 0;
    // A token from each bucket in turn, the first refusal leaving the later
    // buckets untouched; by default one Take after the other.
    virtual bool TakeInOrder(const std::vector<std::pair<std::string, RateLimit>>& takes, int64_t nowMs,
                             int* retryAfterSeconds) {
        for (const auto& [key, limit] : takes) {
            if (!Take(key, limit, nowMs, retryAfterSeconds)) return false;
        }
        return true;
    }
};

class RateLimiter {
public:
    explicit RateLimiter(RateLimit limit) : limit(limit) {}
    // Buckets in `shared`, under names that start with `name` (one per limiter).
    RateLimiter(RateLimit limit, std::shared_ptr<SharedBuckets> shared, std::string name)
        : limit(limit), shared(std::move(shared)), name(std::move(name)) {}
    // True when a request of `key` may go ahead at `nowMs`; takes one token.
    // Otherwise `retryAfterSeconds` says when one will be there.
    bool Allow(const std::string& key, int64_t nowMs, int* retryAfterSeconds = nullptr);

    // Allow of each (limiter, key) in turn, stopping at the first refusal:
    // one call to the shared store when the limiters share one, however many
    // they are.
    static bool AllowInOrder(const std::vector<std::pair<RateLimiter*, std::string>>& checks, int64_t nowMs,
                             int* retryAfterSeconds = nullptr);

    // A limit lifted altogether: Allow never refuses and keeps nothing.
    bool Lifted() const;
    // Buckets kept in the shared store, where a caller may take this
    // limiter's token for `key` together with other work: the bucket's name
    // there is SharedName(key).
    bool Shared() const { return shared != nullptr; }
    std::string SharedName(const std::string& key) const { return name + key; }
    RateLimit Limit() const { return limit; }

private:
    struct Bucket {
        double tokens = 0;
        int64_t lastMs = 0;
    };
    RateLimit limit;
    std::shared_ptr<SharedBuckets> shared;
    std::string name;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    int64_t lastSweepMs = 0;
};

}  // namespace server
