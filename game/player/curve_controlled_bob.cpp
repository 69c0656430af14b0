// Walking head bob.
#include "game/player/curve_controlled_bob.h"

#include "engine/core/time.h"

namespace game {

// The two end checks settle times outside the keys, so the loop only handles a time strictly
// between the first and last key. Keys must be in ascending time order.
float BobCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        float span = b.time - a.time;
        if (span <= 0) return b.value;
        float s = (time - a.time) / span;
        // Hermite with zero tangents.
        float h = s * s * (3 - 2 * s);
        // With the default keys, time 0.125 lies between (0, 0) and (0.5, 1): s = 0.25, h = 0.0625
        // * 2.5 = 0.156, so the result is 0.156.
        return a.value + (b.value - a.value) * h;
    }
    return keys.back().value;
}

void CurveControlledBob::Setup(float bobBaseInterval) {
    // A zero interval is accepted here; DoHeadBob then divides by 1.
    m_BobBaseInterval = bobBaseInterval;
    m_Time = Bobcurve.LastTime();
}

engine::Vector3 CurveControlledBob::DoHeadBob(float speed, engine::Vector3 base) {
    float x = Bobcurve.Evaluate(m_CyclePositionX) * HorizontalBobRange;
    float y = Bobcurve.Evaluate(m_CyclePositionY) * VerticalBobRange;
    float dt = engine::Time::deltaTime();
    float interval = m_BobBaseInterval != 0 ? m_BobBaseInterval : 1.0f;
    m_CyclePositionX += speed * dt / interval;
    m_CyclePositionY += speed * dt / interval * VerticaltoHorizontalRatio;
    if (m_Time > 0) {
        // Subtracting the length keeps the overshoot, so 2.03 on a curve of length 2 continues at
        // 0.03 without a jump.
        if (m_CyclePositionX > m_Time) m_CyclePositionX -= m_Time;
        if (m_CyclePositionY > m_Time) m_CyclePositionY -= m_Time;
    }
    return {base.x + x, base.y + y, 0.0f};
}

}  // namespace game
