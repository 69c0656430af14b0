// The gallop cycle of the horse models.
#include "game/attractions/horse_animator.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace game {

using namespace engine;

namespace {
// Start records the rest pose, and Update builds each frame's pose from it, so rotations do not
// pile up from frame to frame. Two values drive the pose: phase, the place in the cycle, and
// blend, which scales the motion between rest and full stride.
constexpr float TWO_PI = 6.28318531f;
// Phase offsets of front left, front right, back left, back right in a gallop.
constexpr float LEG_PHASE[] = {0.0f, 0.15f, 0.5f, 0.65f};
constexpr float BLEND_PER_SECOND = 5;
}  // namespace

int HorseAnimator::StringToHash(std::string_view name) {
    // The mask clears the sign bit, so ids are never negative.
    return static_cast<int>(std::hash<std::string_view>{}(name)&0x7fffffff);
}

void HorseAnimator::SetBool(int id, bool value) { bools[id] = value; }

bool HorseAnimator::GetBool(int id) const {
    auto it = bools.find(id);
    return it != bools.end() && it->second;
}

void HorseAnimator::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    for (auto& l : legs) remap(l);
    remap(body);
}

void HorseAnimator::Start() {
    Runtime& r = runtime;
    r.legRest.clear();
    // A missing leg still gets an entry, which keeps legRest in step with the indices of legs.
    for (auto& l : legs) r.legRest.push_back(l ? l->localRotation() : Quaternion::Identity());
    if (body) r.bodyRest = body->localPosition();
    r.captured = true;
}

void HorseAnimator::Update() {
    Runtime& r = runtime;
    if (!r.captured) return;
    static const int IS_RUNNING = StringToHash("IsRunning");
    const float dt = Time::deltaTime();
    const float goal = GetBool(IS_RUNNING) ? 1.0f : 0.0f;
    // At 5 per second a full change takes 0.2 seconds; min and max stop it from overshooting the
    // goal.
    r.blend = goal > r.blend ? std::min(goal, r.blend + BLEND_PER_SECOND * dt)
                             : std::max(goal, r.blend - BLEND_PER_SECOND * dt);
    // The cycle keeps turning until blend reaches 0, so the legs still swing while they settle.
    r.phase = std::fmod(r.phase + dt * cyclesPerSecond * (r.blend > 0 ? 1.0f : 0.0f), 1.0f);
    for (size_t i = 0; i < legs.size() && i < r.legRest.size(); ++i) {
        if (!legs[i]) continue;
        // For the second leg at phase 0.1, 0.1 + 0.15 is a quarter turn, whose sine is 1: the full
        // 35 degrees at blend 1.
        const float swing = std::sin((r.phase + LEG_PHASE[i % 4]) * TWO_PI) * strideDegrees * r.blend;
        legs[i]->SetLocalRotation(r.legRest[i] * Quaternion::AngleAxis(swing, Vector3::Right()));
    }
    // The absolute value makes the body rise twice in each cycle.
    if (body)
        body->SetLocalPosition(r.bodyRest +
                               Vector3::Up() * (std::fabs(std::sin(r.phase * TWO_PI)) * bobHeight * r.blend));
}

}  // namespace game
