// IntroElevator: at the start of a run the player rides a platform up into the
// entrance. The player's control and capsule are off for the ride, its body stands on
// the platform, the elevator hums, and at the top the body goes back where it was in
// the hierarchy, keeping where the ride left it. Once per run: later loads of the scene
// put the platform straight at the top, unless a restart cleared the flag.
// Main thread only. Depends on the player, the elevator sound and the animation
// routines.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/settings/elevator_sound.h"

namespace game {

class IntroElevator : public engine::Clonable<IntroElevator> {
public:
    engine::Ref<engine::Transform> platformT;
    engine::Vector3 platformEndPos;  // local
    float moveTime = 4;              // seconds
    engine::Ref<ElevatorSound> elevatorSound;
    engine::Ref<engine::Transform> prevPlayerParent;
    inline static bool alreadyPlayedAnimation = false;
    static constexpr float PLAYER_HEIGHT = 0.08f;
    static constexpr float ACCEL_TIME = 1.2f;

    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Lift();
};

}  // namespace game
