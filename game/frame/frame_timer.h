// FrameTimer: tells whether this frame has used up its time budget (MILLISECOND_BUDGET
// milliseconds since the component's Update restarted its stopwatch), so long jobs can
// spread themselves over frames. Depends on the engine's object model.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"

namespace game {

class FrameTimer : public engine::Clonable<FrameTimer> {
public:
    static constexpr int MILLISECOND_BUDGET = 7;

    // True when more than tickBudget ticks passed since this frame's restart; false with
    // no FrameTimer alive.
    static bool AtEndOfFrame();

    void Awake() override;
    void Update() override;

    static inline engine::Ref<FrameTimer> instance;
    static inline int64_t tickBudget = 0;

private:
    using Stopwatch = std::chrono::steady_clock;
    struct Runtime {
        Stopwatch::time_point started = Stopwatch::now();  // a clone's stopwatch starts anew
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
