// FrameTimer: the per-frame stopwatch.
#include "game/frame/frame_timer.h"

namespace game {

void FrameTimer::Awake() {
    instance = engine::Ref<FrameTimer>(this);
    // Ticks per second of the stopwatch, times 7/1000, in single precision as the budget
    // has always been computed, truncated.
    float frequency = static_cast<float>(Stopwatch::period::den) / static_cast<float>(Stopwatch::period::num);
    tickBudget = static_cast<int64_t>(frequency * MILLISECOND_BUDGET / 1000.0f);
    runtime.started = Stopwatch::now();
}

void FrameTimer::Update() { runtime.started = Stopwatch::now(); }

bool FrameTimer::AtEndOfFrame() {
    FrameTimer* t = instance.Get();
    if (!t) return false;
    int64_t ticks = (Stopwatch::now() - t->runtime.started).count();
    return ticks > tickBudget;
}

}  // namespace game
