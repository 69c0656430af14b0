// AnimRoutines: the one mechanism behind the game's animations. A routine runs for a
// fixed duration and calls a change function once per frame with the progress from 0
// (before Create… returns) to exactly 1 (last, right before onComplete), never above 1.
// UI routines advance by unscaled time, so they run while the game's time scale is 0;
// world routines advance by game time. Like every routine, one ends silently (no
// onComplete) when its host is deactivated or destroyed. Main thread only.
// Depends on the engine's routines, time and transforms, and on Easing.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"

namespace game {

class AnimRoutines {
public:
    using ChangeFunction = std::function<void(float)>;
    using Callback = std::function<void()>;

    static engine::RoutineHandle CreateUIAnimRoutine(engine::Component& host, float duration,
                                                     ChangeFunction changeFunction, Callback onComplete = {});
    static engine::RoutineHandle CreateWorldAnimRoutine(engine::Component& host, float duration,
                                                        ChangeFunction changeFunction, Callback onComplete = {});
    // The routine bodies, for callers that start them on a host of their own choosing.
    static engine::Routine UIAnimRoutine(float duration, ChangeFunction changeFunction, Callback onComplete = {});
    static engine::Routine WorldAnimRoutine(float duration, ChangeFunction changeFunction, Callback onComplete = {});

    // Stops the routine of a non-empty handle on the host and empties the handle.
    static void EnsureRoutineStopped(engine::Component& host, engine::RoutineHandle& handle);

    // Moves `t` between two world poses over ANIMATE_TRANSFORM_TIME of game time, eased in
    // and out. Not stoppable through this call.
    static void AnimateTransform(engine::Component& host, engine::Transform& t, engine::Vector3 startPos,
                                 engine::Quaternion startRotation, engine::Vector3 endPos,
                                 engine::Quaternion endRotation, Callback onComplete = {});

    static constexpr float ANIMATE_TRANSFORM_TIME = 0.8f;

private:
    static engine::Routine AnimRoutine(bool unscaled, float duration, ChangeFunction changeFunction,
                                       Callback onComplete);
};

}  // namespace game
