// The session cache of every server process on one Redis: one key per token
// hash holding the session row, expiring with the cache's seconds. Rows read
// from the store are written with NX, rows a process changed without, so a
// logout cannot be undone by a read that was under way elsewhere. Every change
// is also added to a stream (the newest ten thousand are kept), which each
// process reads to drop its own copies of changed sessions.
//
// Must not depend on HTTP or the storage interface (its session row aside).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/redis/redis_client.h"
#include "server/session_cache.h"

namespace server {

class RedisSessions final : public SharedSessions {
public:
    RedisSessions(std::shared_ptr<RedisClient> redis, std::string prefix)
        : redis(std::move(redis)), prefix(std::move(prefix)) {}
    std::optional<SessionRow> Get(const std::string& tokenHash) override;
    void Fill(const SessionRow& row, int64_t keepMs) override;
    void Put(const SessionRow& row, int64_t keepMs) override;
    std::optional<std::vector<std::string>> ChangesSince(std::string& cursor) override;

    // The row as the key holds it, and back; nothing for text that is not one.
    static std::string Encode(const SessionRow& row);
    static std::optional<SessionRow> Decode(const std::string& text);
    // Keys are this + the token hash.
    std::string KeyPrefix() const { return prefix + "session:"; }
    // Not under KeyPrefix(), where every key is a row.
    std::string ChangesKey() const { return prefix + "session-changes"; }

private:
    std::shared_ptr<RedisClient> redis;
    std::string prefix;
};

}  // namespace server
