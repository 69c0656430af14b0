// The hum of a moving elevator: it rises in volume and pitch while the elevator
// accelerates, holds while it travels, and falls away as it stops. Scaled by the effects
// volume at the moment the move starts. Main thread only. Depends on the engine's audio and
// routines, SettingsManager and the animation routines.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"

namespace game {

class ElevatorSound final : public engine::Clonable<ElevatorSound> {
public:
    engine::Ref<engine::AudioSource> elevatorSound;
    float elevatorVolume = 1.0f;
    float elevatorPitch = 1.0f;

    // A move of `moveTime` seconds whose first and last `accelTime` seconds ramp the hum.
    void PlayElevatorSound(float moveTime, float accelTime);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(elevatorSound);
    }

private:
    engine::Routine SoundRoutine(float moveTime, float accelTime);
    engine::ResetOnCopy<engine::RoutineHandle> soundRoutine;  // a clone runs its own
};

}  // namespace game
