// The same refill rule as the in-memory limiter: a time older than the
// bucket's last refill (another process's clock a little behind) refills
// nothing rather than draining.
#include "server/redis/redis_buckets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace server {
namespace {

// KEYS: every request's buckets, one request after the other. ARGV: the
// number of requests, then per request its number of buckets and take()'s
// four arguments per bucket. Answers per request {1, '0'} or {0, wait}; a
// request's first refusal leaves its later buckets untouched.
constexpr const char* TAKE_GROUP_SCRIPT = R"lua(
local answers = {}
local k, a = 1, 2
for r = 1, tonumber(ARGV[1]) do
  local n = tonumber(ARGV[a])
  a = a + 1
  local ok, wait = 1, '0'
  for _ = 1, n do
    if ok == 1 then
      local allowed, w = take(KEYS[k], ARGV[a], ARGV[a + 1], ARGV[a + 2], ARGV[a + 3])
      if allowed == 0 then ok, wait = 0, w end
    end
    k = k + 1
    a = a + 4
  end
  answers[r] = {ok, wait}
end
return answers
)lua";

// Requests in one call at most; more wait for the next.
constexpr size_t MAX_GROUP = 256;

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
    : redis(std::move(r)), takeGroup(std::string(TAKE_FUNCTION) + TAKE_GROUP_SCRIPT), prefix(std::move(p)) {}

bool RedisBuckets::Take(const std::string& key, RateLimit limit, int64_t nowMs, int* retryAfterSeconds) {
    return TakeInOrder({{key, limit}}, nowMs, retryAfterSeconds);
}

bool RedisBuckets::TakeInOrder(const std::vector<std::pair<std::string, RateLimit>>& takes, int64_t nowMs,
                               int* retryAfterSeconds) {
    Waiting me;
    me.takes = &takes;
    me.nowMs = nowMs;
    std::unique_lock lock(mutex);
    queue.push_back(&me);
    while (!me.done) {
        if (calling) {
            answered.wait(lock);
            continue;
        }
        calling = true;
        const size_t count = std::min(queue.size(), MAX_GROUP);
        std::vector<Waiting*> group(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
        lock.unlock();
        RunGroup(group);
        lock.lock();
        // Marked under the lock, where the waiting requests look.
        for (Waiting* w : group) w->done = true;
        calling = false;
        answered.notify_all();
    }
    if (me.error) std::rethrow_exception(me.error);
    if (me.allowed) return true;
    if (retryAfterSeconds) *retryAfterSeconds = RetryAfter(me.wait);
    return false;
}

void RedisBuckets::RunGroup(const std::vector<Waiting*>& group) {
    std::vector<std::string> keys;
    std::vector<std::string> args = {std::to_string(group.size())};
    for (const Waiting* w : group) {
        args.push_back(std::to_string(w->takes->size()));
        for (const auto& [key, limit] : *w->takes) {
            keys.push_back(prefix + key);
            for (std::string& a : TakeArguments(limit, w->nowMs)) args.push_back(std::move(a));
        }
    }
    const size_t keyCount = keys.size();
    keys.insert(keys.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
    try {
        RedisReply reply = takeGroup.Run(*redis, keyCount, keys);
        if (reply.kind != RedisReply::Kind::Array || reply.items.size() != group.size())
            throw RedisError("redis: unexpected answer from the rate-limit script");
        for (size_t i = 0; i < group.size(); ++i) {
            const RedisReply& answer = reply.items[i];
            if (answer.items.size() != 2) throw RedisError("redis: unexpected answer from the rate-limit script");
            group[i]->allowed = answer.items[0].integer == 1;
            group[i]->wait = answer.items[1].text;
        }
    } catch (...) {
        for (Waiting* w : group) w->error = std::current_exception();
    }
}

}  // namespace server
