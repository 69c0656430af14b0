// AnimRoutines: fixed-duration progress routines.
#include "game/frame/anim_routines.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/frame/easing.h"

namespace game {

// The callbacks are taken by value because the coroutine outlives the call that created it and
// keeps its own copies between frames.
engine::Routine AnimRoutines::AnimRoutine(bool unscaled, float duration, ChangeFunction changeFunction,
                                          Callback onComplete) {
    float elapsed = 0.0f;
    float progress = 0.0f;
    if (changeFunction) changeFunction(0.0f);
    for (;;) {
        // The frame the routine starts in counts towards its time. A zero duration gives
        // an infinite (or undefined) progress, which ends the routine on the next frame.
        elapsed += unscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        // Worked out before the wait but applied after it, so each value reaches the change
        // function one frame after its time was counted. With a duration of 0.5 and frames of 0.25
        // the calls get 0, 0.5, 1 and then the closing 1.
        progress = elapsed / duration;
        co_await engine::NextFrame{};
        // Progress of exactly 1 still takes this branch, so the change function can receive 1
        // twice; onComplete runs once. An undefined progress (0 / 0) fails the comparison and
        // falls through to the end.
        if (progress <= 1.0f) {
            if (changeFunction) changeFunction(progress);
            continue;
        }
        if (changeFunction) changeFunction(1.0f);
        if (onComplete) onComplete();
        co_return;
    }
}

engine::Routine AnimRoutines::UIAnimRoutine(float duration, ChangeFunction changeFunction, Callback onComplete) {
    return AnimRoutine(true, duration, std::move(changeFunction), std::move(onComplete));
}

engine::Routine AnimRoutines::WorldAnimRoutine(float duration, ChangeFunction changeFunction, Callback onComplete) {
    return AnimRoutine(false, duration, std::move(changeFunction), std::move(onComplete));
}

engine::RoutineHandle AnimRoutines::CreateUIAnimRoutine(engine::Component& host, float duration,
                                                        ChangeFunction changeFunction, Callback onComplete) {
    return host.StartRoutine(UIAnimRoutine(duration, std::move(changeFunction), std::move(onComplete)));
}

engine::RoutineHandle AnimRoutines::CreateWorldAnimRoutine(engine::Component& host, float duration,
                                                           ChangeFunction changeFunction, Callback onComplete) {
    return host.StartRoutine(WorldAnimRoutine(duration, std::move(changeFunction), std::move(onComplete)));
}

void AnimRoutines::EnsureRoutineStopped(engine::Component& host, engine::RoutineHandle& handle) {
    // A handle whose routine has already ended is only emptied, so callers can use this before
    // starting a new animation without checking first.
    if (!handle.IsRunning()) {
        handle.Reset();
        return;
    }
    host.StopRoutine(handle);
    handle.Reset();
}

void AnimRoutines::AnimateTransform(engine::Component& host, engine::Transform& t, engine::Vector3 startPos,
                                    engine::Quaternion startRotation, engine::Vector3 endPos,
                                    engine::Quaternion endRotation, Callback onComplete) {
    // Looked up again on each call. If the object goes away the routine still runs its full time,
    // so onComplete is called even though nothing moves any more.
    engine::Ref<engine::Transform> target(t);
    auto change = [target, startPos, startRotation, endPos, endRotation](float p) {
        engine::Transform* tr = target.Get();
        if (!tr) return;  // the moved object went away mid-animation
        // The clamp keeps the pose between the two ends, whatever rounding the easing brings.
        float e = engine::Mathf::Clamp01(Easing::easeInOutSine(0.0f, 1.0f, p));
        engine::Quaternion rot = engine::Quaternion::Lerp(startRotation, endRotation, e);
        engine::Vector3 pos = startPos + (endPos - startPos) * e;
        tr->SetPositionAndRotation(pos, rot);
    };
    (void)CreateWorldAnimRoutine(host, ANIMATE_TRANSFORM_TIME, change, std::move(onComplete));
}

}  // namespace game
