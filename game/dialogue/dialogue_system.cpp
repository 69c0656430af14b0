// The conversation's camera and panel. The way back is guarded by the phase: cancelling
// stops the runner, the runner reports completion, and both would otherwise start the
// glide back and run the exit action.
#include "game/dialogue/dialogue_system.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text_label.h"
#include "game/dialogue/dialogue_ui.h"
#include "game/dialogue/npc.h"
#include "game/frame/anim_routines.h"
#include "game/player/input_util.h"
#include "game/settings/settings_ui.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

// Stages a conversation around the dialogue runner: a camera glide to the character, the panel,
// and a glide home. TalkToNPC records the character and the exit action, MoveCameraInFrontOfCanvas
// saves the camera's pose and starts the first glide, and that glide's callback shows the panel
// and starts the script. A cancel press or the runner's completion event leads to
// ReturnCameraToPlayer, which hides the panel, returns to the saved pose and then runs the exit
// action. The steps share runtime.phase, and the callbacks hold a Ref they check first, because
// they can run frames later.
void DialogueSystem::Awake() {
    if (dialogueRunner && runtime.hooked != dialogueRunner.get()) SetDialogueRunner(dialogueRunner);
}

void DialogueSystem::OnDestroy() { Unhook(); }

// The remembered pointer is compared but not dereferenced: dialogueRunner is a public field, so a
// runner replaced there directly may already be destroyed. Both records are reset either way,
// which makes a second call harmless.
void DialogueSystem::Unhook() {
    if (runtime.hooked && dialogueRunner.get() == runtime.hooked)
        dialogueRunner->onDialogueComplete.Remove(runtime.completionHandler);
    runtime.hooked = nullptr;
    runtime.completionHandler = 0;
}

void DialogueSystem::SetDialogueRunner(std::shared_ptr<engine::dialogue::DialogueRunner> runner) {
    // Must precede the move, because Unhook finds the old runner through dialogueRunner. Awake
    // passes that same field; the parameter is a separate shared_ptr, so the runner stays alive
    // throughout.
    Unhook();
    dialogueRunner = std::move(runner);
    if (!dialogueRunner) return;
    engine::Ref<DialogueSystem> self(this);
    runtime.completionHandler = dialogueRunner->onDialogueComplete.Add(self, [self] {
        if (DialogueSystem* s = self.Get()) s->HandleDialogueComplete();
    });
    runtime.hooked = dialogueRunner.get();
    dialogueRunner->AddCommandHandler(OPEN_EXIT_DOOR_COMMAND,
                                      [](const std::vector<std::string>&) { engine::Log::Info("happened"); });
}

void DialogueSystem::SetInDialogueMode(bool value) {
    inDialogueMode = value;
    if (DialogueUI* ui = dialogueUI.Get()) ui->gameObject()->SetActive(value);
}

void DialogueSystem::TalkToNPC(NPC& npc, engine::Transform& mainCamera, std::function<void()> exit) {
    if (runtime.phase != Phase::Idle) {
        engine::Log::Warning("DialogueSystem: a conversation is already under way");
        return;
    }
    // Written before the glide so that the script's variables are in place when the runner starts.
    npc.SetDialogueVariables();
    if (DialogueUI* ui = dialogueUI.Get()) ui->currentNPC = engine::Ref<NPC>(&npc);
    npcTransform = engine::Ref<engine::Transform>(npc.t ? npc.t.Get() : npc.transform());
    mainCameraTransform = engine::Ref<engine::Transform>(&mainCamera);
    onExit = std::move(exit);
    MoveCameraInFrontOfCanvas(npc.dialogueStartNode);
}

Vector3 DialogueSystem::GetForwardVector() const {
    engine::Transform* npc = npcTransform.Get();
    engine::Transform* cam = mainCameraTransform.Get();
    if (!npc) return Vector3::Forward();
    Vector3 f = npc->forward();
    // With the character facing (0,0,1) and the camera looking along (0,0,-1), the dot product is
    // -1 and the result becomes (0,0,-1), the camera's own direction. A right angle, with a dot of
    // 0, is turned round too.
    if (cam && Vector3::Dot(f, cam->forward()) <= 0.0f) f = f * -1.0f;
    return f;
}

void DialogueSystem::MoveCameraInFrontOfCanvas(const std::string& startNode) {
    engine::Transform* cam = mainCameraTransform.Get();
    engine::Transform* npc = npcTransform.Get();
    if (!cam || !npc) return;
    mainCameraOriginalPos = cam->position();
    mainCameraOriginalRotation = cam->rotation();
    Vector3 f = GetForwardVector();
    // With f at (0,0,1) and the character at z 10, the camera ends at z 7.95, looking along f
    // towards it.
    Vector3 endPos = npc->position() - f * CAMERA_DISTANCE;
    // Characters stand with their origin at their feet: the camera keeps its eye height,
    // looking level at the figure, rather than sinking to the floor.
    if (std::fabs(f.y) < LEVEL_FORWARD_Y) endPos.y = mainCameraOriginalPos.y;
    Quaternion endRot = Quaternion::LookRotation(f, npc->up());
    // Set before the glide starts: it makes TalkToNPC refuse a second conversation, and the
    // arrival callback does nothing unless it finds this phase.
    runtime.phase = Phase::GlidingIn;
    engine::Ref<DialogueSystem> self(this);
    AnimRoutines::AnimateTransform(*this, *cam, mainCameraOriginalPos, mainCameraOriginalRotation, endPos, endRot,
                                   [self, startNode] {
                                       DialogueSystem* s = self.Get();
                                       if (!s || s->runtime.phase != Phase::GlidingIn) return;
                                       // Clears the previous conversation's last line before the
                                       // panel becomes visible.
                                       if (DialogueUI* ui = s->dialogueUI.Get())
                                           if (engine::TextLabel* text = ui->dialogueText.Get()) text->SetText("");
                                       // Has to be set before Start: if the script completes
                                       // inside that call, ReturnCameraToPlayer would ignore the
                                       // completion in any other phase.
                                       s->runtime.phase = Phase::Talking;
                                       s->SetInDialogueMode(true);
                                       if (s->dialogueRunner) s->dialogueRunner->Start(startNode);
                                       else s->ReturnCameraToPlayer();
                                   });
}

void DialogueSystem::Update() {
    if (!inDialogueMode || runtime.phase != Phase::Talking) return;
    // A press that SettingsUI has handled this frame does not end the talk as well.
    if (!InputUtil::Cancel.WasPressed() || SettingsUI::CancelHandledThisFrame()) return;
    // Stopping also reports completion, which starts the way back; the call after it is
    // then a no-op, and it covers a runner that has already ended.
    if (dialogueRunner) dialogueRunner->Stop();
    ReturnCameraToPlayer();
}

void DialogueSystem::HandleDialogueComplete() { ReturnCameraToPlayer(); }

void DialogueSystem::ReturnCameraToPlayer() {
    if (runtime.phase != Phase::Talking) return;  // already on the way back, or never left
    // Changed before any other step, so a nested or repeated call returns at the check above.
    runtime.phase = Phase::GlidingBack;
    SetInDialogueMode(false);
    engine::Ref<DialogueSystem> self(this);
    auto finish = [self] {
        DialogueSystem* s = self.Get();
        if (!s) return;
        // The phase is Idle and onExit is emptied before the action runs, so the action may itself
        // call TalkToNPC without being refused or having its new exit action wiped.
        s->runtime.phase = Phase::Idle;
        std::function<void()> exit = std::move(s->onExit);
        s->onExit = {};
        if (exit) exit();
    };
    engine::Transform* cam = mainCameraTransform.Get();
    // Without a camera there is nothing to glide, but the phase must still reach Idle and the exit
    // action must still run.
    if (!cam) {
        finish();
        return;
    }
    AnimRoutines::AnimateTransform(*this, *cam, cam->position(), cam->rotation(), mainCameraOriginalPos,
                                   mainCameraOriginalRotation, finish);
}

void DialogueSystem::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(dialogueUI);
    remap(mainCameraTransform);
    remap(npcTransform);
}

}  // namespace game
