// EaselLever: the lever beside the player's easel that moves to the next draft slot. A
// pull swings the handle to the new slot's angle, sends the easel down, shows the new
// slot's draft while it is out of sight and brings it back up, all as one sequence that
// nothing interrupts; meanwhile neither the lever nor the easel can be used.
// Main thread only. Depends on the easel canvas and its elevator, the player's
// interaction hooks, the frame's animation routines, the settings' effects volume and
// the engine's audio; nothing of the painting mode or the scenes.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "game/player/interactable_object.h"

namespace game {

class EaselElevator;
class EaselPaintingCanvas;

class EaselLever : public engine::Clonable<EaselLever, InteractableObject> {
public:
    static constexpr float LEVER_MOVE_TIME = 0.5f;
    static constexpr float INTERACT_SOUND_VOLUME = 0.25f;

    engine::Ref<EaselPaintingCanvas> easelPaintingCanvas;
    engine::Ref<EaselElevator> easelElevator;
    engine::Ref<engine::Transform> handleT;
    engine::Ref<engine::AudioSource> interactSoundSource;

    // The handle's angle about its local x axis for a slot, in degrees.
    static float RotationForEaselSlot(int easelSlot);
    // The player's step for levers, under the name "easel lever" (idempotent).
    static void RegisterInteraction();

    void Start() override;
    std::string InteractVerb() const override;
    bool Interactable() const override;
    bool MustBeFacing() const override { return false; }
    void Interact();
    void PlayInteractSound();
    // A slot change is under way (handle, down, refresh, up).
    bool IsMoving() const { return runtime.moving; }

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void SetHandleAngle(float degrees);
    void AfterHandleTurned();
    void Finish();
    struct Runtime {
        engine::RoutineHandle leverMoveRoutine;
        bool moving = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
