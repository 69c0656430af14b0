// What several server processes behind one load balancer must agree on, handed
// to the game server at its start: where image bytes live, the rate-limit
// buckets, the position table, the votes already counted and the session
// cache. Each part left empty stays in the process (files under the data
// folder, memory).
//
// Must not depend on HTTP or on any one way of sharing (Redis, PostgreSQL).
#pragma once

#include <memory>

#include "server/image_backend.h"
#include "server/presence_table.h"
#include "server/rate_limiter.h"
#include "server/session_cache.h"
#include "server/vote_memory.h"

namespace server {

struct SharedState {
    std::unique_ptr<ImageBackend> images;
    std::shared_ptr<SharedBuckets> buckets;
    std::shared_ptr<SharedPositions> positions;
    std::shared_ptr<SharedVotes> votes;
    std::shared_ptr<SharedSessions> sessions;
};

}  // namespace server
