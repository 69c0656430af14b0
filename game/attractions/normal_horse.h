// NormalHorse: a horse on a rigid body. While ridden, forward input pushes it along its
// own forward axis and sideways input turns it; Jump kicks it upwards from the ground.
// It runs its animation ("IsRunning") and a looping running sound while moving forward
// on the ground; the body keeps upright and drags to a stop when let go.
// Main thread only. Depends on the horse base, its animator, InputUtil, the settings and
// the engine's rigid bodies, physics queries and audio sources.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/physics/rigidbody.h"
#include "game/attractions/horse.h"
#include "game/attractions/horse_animator.h"

namespace game {

class NormalHorse : public engine::Clonable<NormalHorse, Horse> {
public:
    engine::Ref<engine::Rigidbody> mainRigidbody;
    engine::Ref<HorseAnimator> mainAnimator;
    engine::Ref<engine::AudioSource> runningAudio;  // looping
    std::array<engine::RaycastHit, 10> groundHits;
    inline static const int IS_RUNNING = HorseAnimator::StringToHash("IsRunning");
    engine::Vector2 currentDirection;
    float currentRunningVolume = 0;  // 0..1

    static constexpr float JUMP_IMPULSE = 5500;
    static constexpr float PUSH_FORCE = 1500000;  // per second of physics step at full input
    static constexpr float TURN_TORQUE = 150000;
    static constexpr float HORIZONTAL_DRAG = 4;  // per second
    static constexpr float VOLUME_RATE = 6;      // level per second
    static constexpr float RUNNING_VOLUME = 0.3f;
    static constexpr float GROUND_RAY = 0.5f;
    static constexpr float GROUND_RAY_OFFSETS[3] = {-0.125f, 0.5f, -0.75f};  // along forward

    void HorseUpdate() override;
    void FixedUpdate() override;
    void Dismount(float animTime) override;

    bool IsGrounded();
    void SetIsRunning(bool isRunning);
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    // Moves the running level towards on (1) or off (0) and applies it to the sound.
    void StepRunningVolume(bool running, float dt);
};

}  // namespace game
