// Token buckets, swept of full buckets now and then so memory stays bounded.
#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace server {
namespace {

constexpr double UNLIMITED = 1e8;

}  // namespace

bool RateLimiter::Lifted() const { return limit.perSecond >= UNLIMITED && limit.burst >= UNLIMITED; }

bool RateLimiter::AllowInOrder(const std::vector<std::pair<RateLimiter*, std::string>>& checks, int64_t nowMs,
                               int* retryAfterSeconds) {
    SharedBuckets* store = nullptr;
    std::vector<std::pair<std::string, RateLimit>> takes;
    bool together = true;
    for (const auto& [limiter, key] : checks) {
        if (limiter->Lifted()) continue;
        if (!limiter->shared || (store && store != limiter->shared.get())) together = false;
        store = limiter->shared.get();
        takes.emplace_back(limiter->SharedName(key), limiter->limit);
    }
    if (!together || takes.size() < 2) {
        for (const auto& [limiter, key] : checks) {
            if (!limiter->Allow(key, nowMs, retryAfterSeconds)) return false;
        }
        return true;
    }
    int wait = 1;
    if (store->TakeInOrder(takes, nowMs, &wait)) return true;
    if (retryAfterSeconds) *retryAfterSeconds = std::max(1, wait);
    return false;
}

bool RateLimiter::Allow(const std::string& key, int64_t nowMs, int* retryAfterSeconds) {
    // A limit lifted altogether (benchmarks, a proxy that limits) costs nothing to keep.
    if (Lifted()) return true;
    if (shared) {
        int wait = 1;
        if (shared->Take(name + key, limit, nowMs, &wait)) return true;
        if (retryAfterSeconds) *retryAfterSeconds = std::max(1, wait);
        return false;
    }
    std::lock_guard lock(mutex);
    if (nowMs - lastSweepMs > 60000) {
        lastSweepMs = nowMs;
        for (auto it = buckets.begin(); it != buckets.end();) {
            double refilled =
                it->second.tokens + std::max<int64_t>(0, nowMs - it->second.lastMs) / 1000.0 * limit.perSecond;
            it = refilled >= limit.burst ? buckets.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets.try_emplace(key, Bucket{limit.burst, nowMs});
    Bucket& bucket = it->second;
    if (!fresh && nowMs > bucket.lastMs) {
        // Threads read the clock before taking the lock, so a slightly older time
        // may arrive after a newer one: it refills nothing rather than draining.
        bucket.tokens = std::min(limit.burst, bucket.tokens + (nowMs - bucket.lastMs) / 1000.0 * limit.perSecond);
        bucket.lastMs = nowMs;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    if (retryAfterSeconds) {
        double seconds = limit.perSecond > 0 ? (1.0 - bucket.tokens) / limit.perSecond : 60.0;
        *retryAfterSeconds = std::max(1, static_cast<int>(std::ceil(seconds)));
    }
    return false;
}

}  // namespace server
