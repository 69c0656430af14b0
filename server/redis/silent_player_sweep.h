// The Lua both position scripts share: players silent since `oldest` (their
// report time in the sorted set `at`) leave the location they were in (read
// from the hash `places`) and both indexes, 500 at a time so no call's
// argument list grows with the crowd. Expects the locals at, places, oldest
// and room (the name of a location's hash from its id).
// Must not depend on anything but the standard library.
#pragma once

namespace server {

inline constexpr const char* SWEEP_SILENT_PLAYERS_LUA = R"lua(
local silent = redis.call('ZRANGEBYSCORE', at, '-inf', '(' .. oldest)
if #silent > 0 then
  for i = 1, #silent, 500 do
    local last = math.min(i + 499, #silent)
    local rooms = redis.call('HMGET', places, unpack(silent, i, last))
    for j = i, last do
      local was = rooms[j - i + 1]
      if was then redis.call('HDEL', room(was), silent[j]) end
    end
    redis.call('HDEL', places, unpack(silent, i, last))
  end
  redis.call('ZREMRANGEBYSCORE', at, '-inf', '(' .. oldest)
end
)lua";

}  // namespace server
