/*
 * Restarts the sound for each move and drives it with one routine that ramps a level from 0 to 1,
 * holds it and ramps it back. Volume and pitch both follow that level, scaled by the component's
 * own factors.
 */
#include "game/settings/elevator_sound.h"

#include "game/frame/anim_routines.h"
#include "game/settings/settings_manager.h"

namespace game {

void ElevatorSound::PlayElevatorSound(float moveTime, float accelTime) {
    // Ends the routine of an earlier move, which would otherwise keep changing the volume and stop
    // the restarted sound.
    StopRoutine(soundRoutine);
    engine::AudioSource* s = elevatorSound.Get();
    if (!s) return;
    s->Stop();
    s->Play();
    soundRoutine = StartRoutine(SoundRoutine(moveTime, accelTime));
}

engine::Routine ElevatorSound::SoundRoutine(float moveTime, float accelTime) {
    const float mainVolume = SettingsManager::SFXVolume();
    // The reference is checked at each use, since the source may be destroyed while the routine
    // waits.
    engine::Ref<engine::AudioSource> source = elevatorSound;
    auto apply = [this, source, mainVolume](float level) {
        if (auto* s = source.Get()) {
            s->volume = mainVolume * level * elevatorVolume;
            s->pitch = level * elevatorPitch;
        }
    };
    // Named, not written inside co_await: see the note on lambdas in routine.h.
    auto rampUp = [apply](float p) { apply(p); };
    auto rampDown = [apply](float p) { apply(1.0f - p); };
    co_await AnimRoutines::UIAnimRoutine(accelTime, rampUp, nullptr);
    // The hold is what the two ramps leave over: a move of 5 seconds with ramps of 1 holds for 3.
    // moveTime should be at least twice accelTime.
    co_await engine::WaitSeconds{moveTime - 2.0f * accelTime};
    co_await AnimRoutines::UIAnimRoutine(accelTime, rampDown, nullptr);
    if (auto* s = source.Get()) s->Stop();
}

}  // namespace game
