// The rigid-body horse: pushing, turning, jumping and its running sound.
#include "game/attractions/normal_horse.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/player/input_util.h"
#include "game/settings/settings_manager.h"

namespace game {

using namespace engine;

// Moves a ridden horse with forces and keeps its animation and running sound in step. FixedUpdate
// reads the input into currentDirection and applies the physics; HorseUpdate, once per frame, uses
// that direction with the ground test to choose the running state and to allow a jump.
// SetIsRunning passes the state to the animator and to StepRunningVolume, whose level Dismount
// later fades out.
void NormalHorse::RemapRefs(const RefRemap& remap) {
    Horse::RemapRefs(remap);
    remap(mainRigidbody);
    remap(mainAnimator);
    remap(runningAudio);
}

bool NormalHorse::IsGrounded() {
    Transform* root = mainT ? mainT.Get() : transform();
    // One ray that finds ground is enough, so the horse still counts as grounded with part of its
    // length over an edge.
    for (float along : GROUND_RAY_OFFSETS) {
        const Vector3 from = root->position() + root->forward() * along;
        const int n = Physics::RaycastNonAlloc(Ray{from, Vector3::Down()}, std::span<RaycastHit>(groundHits),
                                               GROUND_RAY, raycastMask, QueryTriggerInteraction::Ignore);
        // Only the first n entries belong to this cast; later ones may be left from an earlier
        // ray. The horse's own colliders must not count as ground.
        for (int i = 0; i < n; ++i)
            if (!IsOwnCollider(groundHits[static_cast<size_t>(i)])) return true;
    }
    return false;
}

void NormalHorse::HorseUpdate() {
    Horse::HorseUpdate();
    if (!isRiding) return;
    // Returning here also keeps Jump from working in mid-air.
    if (!IsGrounded()) {
        SetIsRunning(false);
        return;
    }
    // Backward input counts as running too, while turning on the spot does not.
    SetIsRunning(std::fabs(currentDirection.y) > 0.01f);
    if (InputUtil::Jump.WasPressed() && mainRigidbody) {
        mainRigidbody->AddForce(Vector3::Up() * JUMP_IMPULSE, ForceMode::Impulse);
        if (firstPersonController && firstPersonController->fpsSounds)
            firstPersonController->fpsSounds->PlayJumpSound();
    }
}

void NormalHorse::StepRunningVolume(bool running, float dt) {
    // From silence the level leaps straight to 1, but a fade caught at 0.4 climbs back at 6 per
    // second, taking 0.1 s. Fading from 1 to 0 takes about 0.17 s.
    if (running && currentRunningVolume == 0) currentRunningVolume = 1;
    else currentRunningVolume = Mathf::MoveTowards(currentRunningVolume, running ? 1.0f : 0.0f, VOLUME_RATE * dt);
    AudioSource* source = runningAudio.Get();
    if (!source) return;
    source->volume = currentRunningVolume * SettingsManager::SFXVolume() * RUNNING_VOLUME;
    if (currentRunningVolume <= 0 && source->isPlaying()) source->Stop();
    else if (currentRunningVolume > 0 && !source->isPlaying() && source->isActiveAndEnabled()) source->Play();
}

void NormalHorse::SetIsRunning(bool isRunning) {
    if (mainAnimator) mainAnimator->SetBool(IS_RUNNING, isRunning);
    StepRunningVolume(isRunning, Time::deltaTime());
}

void NormalHorse::FixedUpdate() {
    Rigidbody* body = mainRigidbody.Get();
    if (!body) return;
    const float dt = Time::fixedDeltaTime();
    Transform* root = mainT ? mainT.Get() : transform();
    if (isRiding) {
        currentDirection = InputUtil::GetDirection();
        body->AddForce(root->forward() * (currentDirection.y * PUSH_FORCE * dt));
        body->AddTorque(Vector3::Up() * (currentDirection.x * TURN_TORQUE * dt));
        // Pitch and roll are cleared both as angles and as spin, since leftover spin would tip the
        // horse again in the next step. Yaw is kept for steering.
        Vector3 e = root->localEulerAngles();
        root->SetLocalEulerAngles({0, e.y, 0});
        Vector3 w = body->angularVelocity();
        body->SetAngularVelocity({0, w.y, 0});
    }
    Vector3 v = body->velocity();
    const Vector3 horizontal{v.x, 0, v.z};
    // Only the horizontal part is damped, so jumps and falls keep their speed. With a 0.02 s step,
    // 10 units per second drops by 8% to 9.2.
    body->SetVelocity(v - horizontal * (HORIZONTAL_DRAG * dt));
    body->AddForce(Physics::gravity(), ForceMode::Acceleration);
}

void NormalHorse::Dismount(float animTime) {
    Horse::Dismount(animTime);
    if (mainAnimator) mainAnimator->SetBool(IS_RUNNING, false);
    // HorseUpdate no longer steps the volume once isRiding is false, so this routine does it.
    AnimRoutines::CreateWorldAnimRoutine(
        *this, animTime, [this](float) { StepRunningVolume(false, Time::deltaTime()); },
        [this] {
            // An animTime shorter than the fade would leave some level over; zero also lets the
            // next run start at full volume.
            currentRunningVolume = 0;
            if (AudioSource* source = runningAudio.Get()) {
                source->volume = 0;
                source->Stop();
            }
        });
}

}  // namespace game
