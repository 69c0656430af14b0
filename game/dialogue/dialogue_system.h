// DialogueSystem: the glue between a character and the dialogue runtime. Talking to a
// character glides the camera in front of it, shows the dialogue panel while the script
// runs and glides back when the script ends or the player cancels. Main thread only.
// Depends on the dialogue runtime, the player's input and the frame's animation routines.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

class NPC;
class DialogueUI;

class DialogueSystem : public engine::Component {
public:
    engine::Ref<DialogueUI> dialogueUI;

    // Starts a conversation with `npc`; `onExit` runs once the camera is back with the player.
    void TalkToNPC(NPC& npc, engine::Transform& mainCamera, std::function<void()> onExit);
    bool InDialogueMode() const { return inDialogueMode; }
    void SetInDialogueMode(bool value);

private:
    bool inDialogueMode = false;
};

}  // namespace game
