// WaitUtil: shared wait objects of game time, one per length, so routines that pause
// often make no new object per pause. Main thread only. Depends on engine routines.
#pragma once

#include <unordered_map>

#include "engine/core/routine.h"

namespace game {

class WaitUtil {
public:
    // The cached wait of exactly `length` seconds of scaled game time (made on first use).
    static const engine::WaitSeconds& GetWait(float length);
    static size_t CachedCount() { return waits.size(); }

private:
    static inline std::unordered_map<float, engine::WaitSeconds> waits{16};
};

}  // namespace game
