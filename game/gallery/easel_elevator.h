// EaselElevator: the lift under the player's easel. It rises out of the floor when the
// player comes within reach and sinks away when the player leaves; the easel's lever
// also sends it down and up again, in moves that nothing may interrupt, to change the
// draft slot while the easel is out of sight. A black overlay darkens the easel over the
// last stretch of the way down, so a sunk easel reads as a dark shaft.
// Main thread only. Depends on the frame's animation routines, easing and PlayerBody,
// the elevator sound of the settings layer and the engine's sprites; nothing of the
// easel canvas or the lever that drive it.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/render/sprite_renderer.h"
#include "game/settings/elevator_sound.h"

namespace game {

class EaselElevator : public engine::Clonable<EaselElevator> {
public:
    // The easel stands up while the player is closer than the root of this (squared,
    // horizontal world units).
    static constexpr float PROXIMITY_DISTANCE_SQR = 300.0f;
    // Local heights of `mainTransform` between which the overlay goes from clear to black.
    static constexpr float BLACK_CLEAR_HEIGHT = -7.5f;
    static constexpr float BLACK_FULL_HEIGHT = -8.2f;
    static constexpr float SOUND_VOLUME = 0.4f;

    engine::Ref<engine::Transform> mainTransform;
    engine::Ref<engine::SpriteRenderer> blackRenderer;
    engine::Vector3 upLocalPos;
    engine::Vector3 downLocalPos;
    float moveTime = 2.0f;
    engine::Ref<ElevatorSound> elevatorSound;
    engine::Vector2 elevatorPos;  // world x and z, taken at creation
    bool isUp = false;

    // Starts a move up or down. A stoppable move replaces a running stoppable one; while
    // an unstoppable move runs every request is ignored. Returns whether the move started
    // (`onComplete` is called once it ends only then).
    bool Move(bool up, bool stoppable, std::function<void()> onComplete = {});
    engine::Routine DoMove(engine::Vector3 startPos, engine::Vector3 endPos, std::function<void()> onComplete);
    bool IsMoving() const { return runtime.moveRoutine.IsRunning() || runtime.unstoppableMoveRoutine.IsRunning(); }
    bool IsMovingUnstoppable() const { return runtime.unstoppableMoveRoutine.IsRunning(); }
    // The overlay's alpha for a local height of the lift.
    static float BlackAlphaForHeight(float localHeight);

    void Awake() override;
    void Update() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainTransform);
        remap(blackRenderer);
        remap(elevatorSound);
    }

private:
    void ApplyBlack(float localHeight);
    struct Runtime {
        engine::RoutineHandle moveRoutine;
        engine::RoutineHandle unstoppableMoveRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
