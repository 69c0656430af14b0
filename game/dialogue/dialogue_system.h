// DialogueSystem: the glue between a character and the dialogue runtime. Talking to a
// character glides the camera in front of it, shows the dialogue panel while the script
// runs and glides back when the script ends or the player cancels. A conversation goes
// idle -> gliding in -> talking -> gliding back -> idle; cancel is read only while
// talking, and the way back starts once however the talk ends (the runner also reports
// completion when it is stopped). Main thread only.
// Depends on the dialogue runtime, the player's input and the frame's animation routines.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/transform.h"
#include "engine/dialogue/dialogue_runner.h"

namespace game {

class NPC;
class DialogueUI;

class DialogueSystem : public engine::Clonable<DialogueSystem> {
public:
    // Where the camera waits in front of a character, in world units.
    static constexpr float CAMERA_DISTANCE = 2.05f;
    // A character whose forward tilts less than this (its y) stands upright: the camera
    // then keeps its own height in front of it.
    static constexpr float LEVEL_FORWARD_Y = 0.2f;
    // The command scripts may use at the exit; it only logs that it happened.
    inline static const std::string OPEN_EXIT_DOOR_COMMAND = "OpenExitDoor";

    // Configured with the scripts, the variable storage and the views by the scene
    // builder; shared by copies of this component (it is a setting, like a script asset).
    std::shared_ptr<engine::dialogue::DialogueRunner> dialogueRunner;
    engine::Ref<DialogueUI> dialogueUI;
    std::function<void()> onExit;
    engine::Ref<engine::Transform> mainCameraTransform;
    engine::Vector3 mainCameraOriginalPos;
    engine::Quaternion mainCameraOriginalRotation;
    engine::Ref<engine::Transform> npcTransform;

    // Hooks this system to `runner` (completion and the exit door command).
    void SetDialogueRunner(std::shared_ptr<engine::dialogue::DialogueRunner> runner);

    // Starts a conversation with `npc`; `onExit` runs once the camera is back with the player.
    // Ignored (with a warning) while another conversation is under way.
    void TalkToNPC(NPC& npc, engine::Transform& mainCamera, std::function<void()> onExit);
    void MoveCameraInFrontOfCanvas(const std::string& startNode);
    void ReturnCameraToPlayer();
    // The character's forward, turned round when it faces the camera: always pointing away
    // from the camera's side.
    engine::Vector3 GetForwardVector() const;
    void HandleDialogueComplete();

    bool InDialogueMode() const { return inDialogueMode; }
    void SetInDialogueMode(bool value);
    // No conversation at all: not gliding and not talking.
    bool IsIdle() const { return runtime.phase == Phase::Idle; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    enum class Phase { Idle, GlidingIn, Talking, GlidingBack };
    bool inDialogueMode = false;
    struct Runtime {
        Phase phase = Phase::Idle;
        engine::dialogue::DialogueRunner* hooked = nullptr;
        engine::Event<>::Id completionHandler = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
    void Unhook();
};

}  // namespace game
