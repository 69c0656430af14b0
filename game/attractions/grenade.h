// Grenade: a thrown paint grenade. Execute launches it; after its fuse it bursts: the body
// stops and hides, a ring-shaped shockwave swells and fades, and up to SPLAT_RAYS rays in
// random directions from its centre (raised to at least MIN_BURST_HEIGHT) leave splats
// where they reach a surface within RAYCAST_DISTANCE, larger the nearer the surface. The
// rays are spread over frames so that a burst spends at most about BURST_BUDGET_SECONDS of
// work per frame, measured by a stopwatch that tests can replace. The grenade's object
// goes two seconds after the last ray.
// Main thread only. Depends on the paint gun (for the splat colour), the splat ring, the
// settings' effects volume and the engine's physics, audio and render types.
#pragma once

#include <functional>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"

namespace game {

class Grenade : public engine::Clonable<Grenade> {
public:
    static constexpr float RAYCAST_DISTANCE = 30;
    static constexpr int SPLAT_RAYS = 400;
    static constexpr float MIN_BURST_HEIGHT = 1.2f;
    static constexpr float NEAR_SPLAT_SCALE = 4.2f;  // at the centre
    static constexpr float FAR_SPLAT_SCALE = 1.2f;   // at RAYCAST_DISTANCE
    static constexpr double BURST_BUDGET_SECONDS = 0.009;
    static constexpr float SHOCKWAVE_TIME = 0.5f;
    static constexpr float SHOCKWAVE_START_SCALE = 0.7f, SHOCKWAVE_END_SCALE = 18.0f;
    static constexpr float LINGER_SECONDS = 2.0f;
    static constexpr engine::Color SHOCKWAVE_START_COLOR{1, 1, 1, 1};
    static constexpr engine::Color SHOCKWAVE_END_COLOR{1, 1, 1, 0};

    // Editor-set.
    engine::Ref<engine::Transform> mainT;
    engine::Ref<engine::Rigidbody> mainRigidbody;
    engine::Ref<engine::Renderer> mainRenderer;
    engine::Ref<engine::Collider> mainCollider;
    float explodeTime = 2.0f;  // fuse, game seconds
    engine::Ref<engine::AudioSource> explodeSound;
    engine::Ref<engine::Transform> shockwaveT;
    engine::Ref<engine::Renderer> shockwaveRenderer;
    uint32_t layerMask = 0;

    // Launches a freshly cloned grenade with an impulse of `throwVelocity`.
    void Execute(engine::Vector3 throwVelocity);
    // The scale of a splat `distance` units from the burst's centre.
    static float SplatScale(float distance);

    // Seconds on a steady clock; the burst reads it to keep to its budget.
    using Stopwatch = std::function<double()>;
    static Stopwatch& BurstClock();
    // Rays cast so far by this grenade's burst.
    int raysCast() const { return runtime.raysCast; }
    bool burst() const { return runtime.burst; }

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine BurstRoutine();
    void StartShockwave();

    struct Runtime {
        int raysCast = 0;
        bool burst = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
