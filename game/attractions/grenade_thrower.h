// GrenadeThrower: throws a paint grenade on the ThrowGrenade binding, gun out or not: a
// clone of the grenade template one unit in front of the aiming transform, launched along
// its forward axis at THROW_SPEED, at most one per MIN_THROW_INTERVAL. The player drives it
// through ControlUpdate each frame, after the gun's. Main thread only. Depends on Grenade,
// the input bindings, the sound manager and the engine's objects.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "game/attractions/grenade.h"

namespace game {

class GrenadeThrower : public engine::Clonable<GrenadeThrower> {
public:
    inline static engine::Ref<GrenadeThrower> instance;
    static constexpr float THROW_SPEED = 35;
    static constexpr float MIN_THROW_INTERVAL = 0.09f;  // game seconds

    // Editor-set: the inactive template, the aim, the sound.
    engine::Ref<Grenade> grenadeTemplate;
    engine::Ref<engine::Transform> mainT;
    std::shared_ptr<engine::AudioClip> throwSound;
    float lastThrowTime = 0;

    void Awake() override;
    void OnDestroy() override;
    void ControlUpdate();
    // Throws one grenade now; returns it (nullptr without a template or aim).
    Grenade* Throw();

    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
