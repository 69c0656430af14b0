// The grenade's fuse, burst, shockwave and the budgeted spray of splat rays.
#include "game/attractions/grenade.h"

#include <algorithm>
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/splat_manager.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/settings/settings_manager.h"

namespace game {

// Execute starts BurstRoutine, a coroutine that waits out the fuse, shuts the body down, hands the
// shockwave to a separate animation and then casts the rays, giving up the frame whenever
// BurstClock says the budget is spent. The shockwave and the rays run side by side, so the
// grenade's object has to outlive both. Progress is kept in runtime, which the public accessors
// read.
void Grenade::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(mainT);
    remap(mainRigidbody);
    remap(mainRenderer);
    remap(mainCollider);
    remap(explodeSound);
    remap(shockwaveT);
    remap(shockwaveRenderer);
}

Grenade::Stopwatch& Grenade::BurstClock() {
    // One clock shared by every grenade, built on the first call. The caller gets a reference, so
    // assigning to it replaces the clock for all bursts.
    static Stopwatch clock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return clock;
}

float Grenade::SplatScale(float distance) {
    // Linear between the two scales: at 15 units the ratio is 0.5 and the scale 4.2 - 3.0 * 0.5 =
    // 2.7. The clamp holds anything past RAYCAST_DISTANCE at 1.2.
    return NEAR_SPLAT_SCALE +
           (FAR_SPLAT_SCALE - NEAR_SPLAT_SCALE) * std::clamp(distance / RAYCAST_DISTANCE, 0.0f, 1.0f);
}

void Grenade::Execute(engine::Vector3 throwVelocity) {
    // Has to be settled before the routine starts, because BurstRoutine uses mainT without testing
    // it.
    if (!mainT) mainT = engine::Ref<engine::Transform>(transform());
    if (engine::Rigidbody* body = mainRigidbody.Get()) {
        body->AddForce(throwVelocity, engine::ForceMode::Impulse);
        body->SetAngularVelocity({engine::Random::Range(-4.0f, 4.0f), engine::Random::Range(-4.0f, 4.0f),
                                  engine::Random::Range(-4.0f, 4.0f)});
    }
    (void)StartRoutine(BurstRoutine());
}

engine::Routine Grenade::BurstRoutine() {
    co_await engine::WaitSeconds{explodeTime};
    if (engine::AudioSource* sound = explodeSound.Get()) {
        sound->volume = SettingsManager::SFXVolume() * 0.75f;
        sound->pitch = engine::Random::Range(0.85f, 1.1f);
        sound->Play();
    }
    co_await engine::NextFrame{};
    if (engine::Rigidbody* body = mainRigidbody.Get()) engine::Object::DestroyImmediate(body);
    if (engine::Renderer* r = mainRenderer.Get()) r->SetEnabled(false);
    // Off before the rays start from this same spot, so that they do not land on the grenade
    // itself.
    if (engine::Collider* c = mainCollider.Get()) c->SetEnabled(false);
    runtime.burst = true;
    StartShockwave();
    co_await engine::NextFrame{};

    engine::Vector3 centre = mainT->position();
    // Taken once, so all rays share one centre however many frames they need. A grenade lying at
    // height 0.1 bursts from 1.2.
    centre.y = std::max(centre.y, MIN_BURST_HEIGHT);
    const Stopwatch& clock = BurstClock();
    double started = clock();
    for (int i = 0; i < SPLAT_RAYS; ++i) {
        engine::RaycastHit hit;
        // Counts misses too, so a finished burst reads SPLAT_RAYS.
        ++runtime.raysCast;
        if (engine::Physics::Raycast(centre, engine::Random::onUnitSphere(), hit, RAYCAST_DISTANCE, layerMask))
            SplatManager::CreateSplat(hit, PaintGun::SprayColor(), SplatScale(hit.distance));
        // Tested after the ray, so even a slow frame casts at least one and the loop always
        // advances. The start time is read again after the wait; otherwise the time between frames
        // would count as work.
        if (clock() - started >= BURST_BUDGET_SECONDS) {
            co_await engine::NextFrame{};
            started = clock();
        }
    }
    engine::Object::Destroy(gameObject(), LINGER_SECONDS);
}

void Grenade::StartShockwave() {
    engine::Transform* wave = shockwaveT.Get();
    if (!wave) return;
    wave->gameObject()->SetActive(true);
    engine::Renderer* renderer = shockwaveRenderer.Get();
    // A grenade of its own: several bursts at once fade apart.
    std::shared_ptr<engine::Material> material = renderer ? renderer->material() : nullptr;
    // The animation looks these up again at each step, so a wave destroyed midway is skipped.
    engine::Ref<engine::Transform> waveRef(wave);
    engine::Ref<engine::Renderer> rendererRef(renderer);
    AnimRoutines::CreateWorldAnimRoutine(
        *this, SHOCKWAVE_TIME,
        [waveRef, material](float p) {
            const float s = Easing::easeOutQuad(SHOCKWAVE_START_SCALE, SHOCKWAVE_END_SCALE, p);
            if (engine::Transform* t = waveRef.Get()) t->SetLocalScale({s, s, s});
            // The fade needs a fraction from 0 to 1: halfway through, alpha is 0.5.
            const float k = std::clamp(p, 0.0f, 1.0f);
            if (material)
                material->SetColor("_Color", SHOCKWAVE_START_COLOR + (SHOCKWAVE_END_COLOR - SHOCKWAVE_START_COLOR) * k);
        },
        [rendererRef] {
            if (engine::Renderer* r = rendererRef.Get()) r->SetEnabled(false);
        });
}

}  // namespace game
