// The votes already counted, in Redis: one key per vote digest, so every
// server process on one Redis answers a repeated vote without the database.
// Keys expire (a day at most), which only sends an old repeat to the database.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <memory>
#include <string>

#include "server/redis/redis_client.h"
#include "server/vote_memory.h"

namespace server {

class RedisVotes final : public SharedVotes {
public:
    RedisVotes(std::shared_ptr<RedisClient> redis, std::string prefix)
        : redis(std::move(redis)), prefix(std::move(prefix)) {}
    bool Known(const std::string& digest) override;
    void Remember(const std::string& digest, int64_t lifetimeMs) override;

private:
    std::shared_ptr<RedisClient> redis;
    std::string prefix;
};

}  // namespace server
