// WaitUtil: the wait cache.
#include "game/frame/wait_util.h"

namespace game {

const engine::WaitSeconds& WaitUtil::GetWait(float length) {
    auto it = waits.find(length);
    if (it == waits.end()) it = waits.emplace(length, engine::WaitSeconds{length}).first;
    return it->second;
}

}  // namespace game
