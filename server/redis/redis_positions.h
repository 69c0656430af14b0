// The position table in Redis, so every server process on one Redis sees
// every player: a sorted set of user names by the time of their last report,
// a hash of each player's location, and per location a hash of its players'
// poses (as JSON), read whole in one command. One Lua script records a
// report, forgets players silent for too long and answers those in the
// reporter's location; the keys expire when nobody reports at all. Another
// does the same after checking the reporter's session and taking its
// allowances, so that a report is one round trip to Redis. Servers are given
// RedisBatchedPositions (UseRedis), which keeps the same keys but writes and
// reads in batches instead of on every report.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <memory>
#include <string>

#include "server/presence_table.h"
#include "server/redis/redis_client.h"

namespace server {

class RedisPositions final : public SharedPositions {
public:
    // Keys start with `prefix`. Sessions are read where RedisSessions keeps
    // them (`sessionPrefix` + token hash) and buckets taken where RedisBuckets
    // keeps them (`bucketPrefix` + name); without a session prefix
    // ReportGuarded answers nothing.
    RedisPositions(std::shared_ptr<RedisClient> redis, std::string prefix, std::string sessionPrefix = "",
                   std::string bucketPrefix = "");
    std::vector<protocol::PlayerPosInfo> Report(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                                int64_t forgetMs) override;
    std::optional<GuardedReport> ReportGuarded(const ReportGuard& guard, const protocol::PlayerPosInfo& info,
                                               int64_t nowMs, int64_t forgetMs) override;

private:
    // A place's pose hash is this + its id. Not the name the per-place sorted
    // sets of user names had, so that a server still writing those meets no
    // key of the wrong type while both run on one Redis.
    std::string PlacePrefix() const { return prefix + "pos:poses:"; }
    std::vector<std::string> ReportArguments(const protocol::PlayerPosInfo& info, int64_t nowMs,
                                             int64_t forgetMs) const;
    std::shared_ptr<RedisClient> redis;
    RedisScript report;
    RedisScript guarded;
    std::string prefix;
    std::string sessionPrefix;
    std::string bucketPrefix;
};

}  // namespace server
