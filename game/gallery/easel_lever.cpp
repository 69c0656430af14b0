// The lever: the handle's angle per slot, the pull and the slot-change sequence.
#include "game/gallery/easel_lever.h"

#include "engine/core/game_object.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/gallery/easel_elevator.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/player/player.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"

namespace game {

// Neighbouring slots lie 90 degrees apart. Slot 3 takes the default branch, as would a number
// outside the slots.
float EaselLever::RotationForEaselSlot(int easelSlot) {
    switch (easelSlot) {
        case 1: return -45.0f;
        case 2: return 45.0f;
        default: return 135.0f;
    }
}

// The step returns false only for objects that are not levers. A lever that cannot be used right
// now still returns true, but is not pulled.
void EaselLever::RegisterInteraction() {
    Player::RegisterInteraction("easel lever", Player::ORDER_EASEL_LEVER, [](Player&, InteractableObject& io) {
        auto* lever = dynamic_cast<EaselLever*>(&io);
        if (!lever) return false;
        if (lever->Interactable()) lever->Interact();
        return true;
    });
}

void EaselLever::RemapRefs(const engine::RefRemap& remap) {
    InteractableObject::RemapRefs(remap);
    remap(easelPaintingCanvas);
    remap(easelElevator);
    remap(handleT);
    remap(interactSoundSource);
}

void EaselLever::Start() { SetHandleAngle(RotationForEaselSlot(EaselPaintingCanvas::CurrentEaselSlot())); }

std::string EaselLever::InteractVerb() const { return Localizer::GetText("use"); }

// A lever without an easel is held back only by its own sequence.
bool EaselLever::Interactable() const {
    if (runtime.moving) return false;
    const EaselPaintingCanvas* easel = easelPaintingCanvas.Get();
    // A painting on its way to the server keeps its slot until the answer is in.
    return !easel || (!easel->IsMoving() && !easel->IsUploading());
}

void EaselLever::SetHandleAngle(float degrees) {
    if (engine::Transform* handle = handleT.Get())
        handle->SetLocalRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::Right()));
}

void EaselLever::PlayInteractSound() {
    engine::AudioSource* source = interactSoundSource.Get();
    if (!source) return;
    source->volume = SettingsManager::SFXVolume() * INTERACT_SOUND_VOLUME;
    source->Play();
}

// Starts the sequence; AfterHandleTurned carries it on and Finish ends it. The new slot is stored
// before the handle turns, so draft replies for the old slot are already refused during the swing.
void EaselLever::Interact() {
    if (runtime.moving) return;
    runtime.moving = true;
    PlayInteractSound();
    // Read before the slot changes, or the swing would start at its own end. From slot 3 the next
    // slot is 1, so the handle turns back from 135 to -45 degrees.
    const float from = RotationForEaselSlot(EaselPaintingCanvas::CurrentEaselSlot());
    EaselPaintingCanvas::SetCurrentEaselSlot(EaselPaintingCanvas::CurrentEaselSlot() + 1);
    const float to = RotationForEaselSlot(EaselPaintingCanvas::CurrentEaselSlot());
    engine::Ref<EaselLever> self(this);
    runtime.leverMoveRoutine = AnimRoutines::CreateWorldAnimRoutine(
        *this, LEVER_MOVE_TIME,
        [self, from, to](float progress) {
            if (EaselLever* lever = self.Get()) lever->SetHandleAngle(Easing::easeInOutSine(from, to, progress));
        },
        [self] {
            if (EaselLever* lever = self.Get()) lever->AfterHandleTurned();
        });
}

void EaselLever::AfterHandleTurned() {
    engine::Ref<EaselLever> self(this);
    // Runs at the bottom of the shaft, as the callback of the downward move. The elevator clears
    // its handles before calling it, so the upward move requested here is not refused as
    // overlapping.
    auto refreshAndRise = [self] {
        EaselLever* lever = self.Get();
        if (!lever) return;
        if (EaselPaintingCanvas* easel = lever->easelPaintingCanvas.Get()) easel->RefreshDraft();
        EaselElevator* elevator = lever->easelElevator.Get();
        if (!elevator || !elevator->Move(true, false, [self] {
                if (EaselLever* l = self.Get()) l->Finish();
            }))
            lever->Finish();
    };
    EaselElevator* elevator = easelElevator.Get();
    // A refused Move never calls its callback, so calling refreshAndRise here still runs it just
    // once, and the new slot's draft appears even without a lift.
    if (!elevator || !elevator->Move(false, false, refreshAndRise)) refreshAndRise();
}

// Both the completed rise and a refused one end here; until then `moving` keeps the lever and the
// easel unusable.
void EaselLever::Finish() {
    runtime.moving = false;
    runtime.leverMoveRoutine.Reset();
}

}  // namespace game
