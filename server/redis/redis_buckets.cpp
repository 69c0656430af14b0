// The same refill rule as the in-memory limiter: a time older than the
// bucket's last refill (another process's clock a little behind) refills
// nothing rather than draining.
#include "server/redis/redis_buckets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace server {
namespace {

// One call of take() per bucket: the result says whether the token was there
// and, when not, the seconds until it will be.
constexpr const char* TAKE_SCRIPT = R"lua(
local allowed, wait = take(KEYS[1], ARGV[1], ARGV[2], ARGV[3], ARGV[4])
return {allowed, wait}
)lua";

// KEYS: the buckets, in order. ARGV: take()'s four arguments per bucket.
constexpr const char* TAKE_IN_ORDER_SCRIPT = R"lua(
for b = 1, #KEYS do
  local a = (b - 1) * 4
  local allowed, wait = take(KEYS[b], ARGV[a + 1], ARGV[a + 2], ARGV[a + 3], ARGV[a + 4])
  if allowed == 0 then return {0, wait} end
end
return {1, '0'}
)lua";

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

const char* const RedisBuckets::TAKE_FUNCTION = R"lua(
local function take(key, rateText, burstText, nowText, ttl)
  local rate, burst, now = tonumber(rateText), tonumber(burstText), tonumber(nowText)
  local state = redis.call('HMGET', key, 't', 'l')
  local tokens = tonumber(state[1])
  local last = tonumber(state[2])
  if tokens == nil or last == nil then
    tokens = burst
    last = now
  elseif now > last then
    tokens = math.min(burst, tokens + (now - last) / 1000 * rate)
    last = now
  end
  local allowed = 0
  if tokens >= 1 then
    tokens = tokens - 1
    allowed = 1
  end
  redis.call('HSET', key, 't', string.format('%.17g', tokens), 'l', string.format('%d', last))
  redis.call('PEXPIRE', key, ttl)
  if allowed == 1 then return 1, '0' end
  local wait = 60
  if rate > 0 then wait = (1 - tokens) / rate end
  return 0, string.format('%.6f', wait)
end
)lua";

std::vector<std::string> RedisBuckets::TakeArguments(RateLimit limit, int64_t nowMs) {
    // Kept until it would be full again; a bucket gone is a full bucket.
    double refillMs = limit.perSecond > 0 ? limit.burst / limit.perSecond * 1000.0 : 86400000.0;
    int64_t ttl = static_cast<int64_t>(std::min(86400000.0, std::ceil(refillMs))) + 1000;
    return {Number(limit.perSecond), Number(limit.burst), std::to_string(nowMs), std::to_string(ttl)};
}

int RedisBuckets::RetryAfter(const std::string& waitText) {
    double seconds = std::strtod(waitText.c_str(), nullptr);
    return std::max(1, static_cast<int>(std::ceil(seconds)));
}

RedisBuckets::RedisBuckets(std::shared_ptr<RedisClient> r, std::string p)
    : redis(std::move(r)),
      take(std::string(TAKE_FUNCTION) + TAKE_SCRIPT),
      takeInOrder(std::string(TAKE_FUNCTION) + TAKE_IN_ORDER_SCRIPT),
      prefix(std::move(p)) {}

bool RedisBuckets::TakeInOrder(const std::vector<std::pair<std::string, RateLimit>>& takes, int64_t nowMs,
                               int* retryAfterSeconds) {
    std::vector<std::string> args;
    args.reserve(takes.size() * 5);
    for (const auto& [key, limit] : takes) args.push_back(prefix + key);
    for (const auto& [key, limit] : takes) {
        for (std::string& a : TakeArguments(limit, nowMs)) args.push_back(std::move(a));
    }
    RedisReply reply = takeInOrder.Run(*redis, takes.size(), args);
    if (reply.kind != RedisReply::Kind::Array || reply.items.size() != 2)
        throw RedisError("redis: unexpected answer from the rate-limit script");
    if (reply.items[0].integer == 1) return true;
    if (retryAfterSeconds) *retryAfterSeconds = RetryAfter(reply.items[1].text);
    return false;
}

bool RedisBuckets::Take(const std::string& key, RateLimit limit, int64_t nowMs, int* retryAfterSeconds) {
    std::vector<std::string> args = {prefix + key};
    for (std::string& a : TakeArguments(limit, nowMs)) args.push_back(std::move(a));
    RedisReply reply = take.Run(*redis, 1, args);
    if (reply.kind != RedisReply::Kind::Array || reply.items.size() != 2)
        throw RedisError("redis: unexpected answer from the rate-limit script");
    if (reply.items[0].integer == 1) return true;
    if (retryAfterSeconds) *retryAfterSeconds = RetryAfter(reply.items[1].text);
    return false;
}

}  // namespace server
