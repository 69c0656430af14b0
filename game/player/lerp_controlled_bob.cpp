// Landing dip.
#include "game/player/lerp_controlled_bob.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace game {

namespace {
// Waits until at least one physics step has run since `since` (the step's game time).
engine::WaitUntil NextPhysicsStep(float since) {
    return engine::WaitUntil{[since] { return engine::Time::fixedTime() != since; }};
}
}  // namespace

engine::Routine LerpControlledBob::DoBobCycle() {
    // Elapsed time is counted in physics steps, as the dip moves once per step.
    float start = engine::Time::fixedTime();
    float t = 0;
    while (t < BobDuration) {
        m_Offset = engine::Mathf::Lerp(0.0f, BobAmount, BobDuration > 0 ? t / BobDuration : 1.0f);
        float last = engine::Time::fixedTime();
        co_await NextPhysicsStep(last);
        t = engine::Time::fixedTime() - start;
    }
    start = engine::Time::fixedTime();
    t = 0;
    while (t < BobDuration) {
        m_Offset = engine::Mathf::Lerp(BobAmount, 0.0f, BobDuration > 0 ? t / BobDuration : 1.0f);
        float last = engine::Time::fixedTime();
        co_await NextPhysicsStep(last);
        t = engine::Time::fixedTime() - start;
    }
    m_Offset = 0;
}

}  // namespace game
