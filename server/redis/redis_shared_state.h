// The parts of the shared server state that Redis keeps: rate-limit buckets,
// the position table, the votes already counted and the session cache, all on
// one client.
//
// Must not depend on HTTP or the storage interface.
#pragma once

#include <memory>
#include <string>

#include "server/redis/redis_batched_positions.h"
#include "server/redis/redis_client.h"
#include "server/shared_state.h"

namespace server {

// Connects (throwing RedisError with the reason when Redis does not answer)
// and fills `state`'s buckets, positions, votes and sessions. Every key
// starts with `prefix`. Positions are written and read in batches (`poses`).
void UseRedis(SharedState& state, const RedisAddress& address, int timeoutMs = 1000,
              const std::string& prefix = "overpaint:", PoseBatching poses = {});
// The same on a client already made.
void UseRedis(SharedState& state, std::shared_ptr<RedisClient> redis, const std::string& prefix = "overpaint:",
              PoseBatching poses = {});

}  // namespace server
