// The player's talk step. The bubble's facing follows the rule the character uses when it
// is targeted, so the bubble fades out on the side it was shown.
#include "game/dialogue/talk_interaction.h"

#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/dialogue/dialogue_system.h"
#include "game/dialogue/npc.h"
#include "game/player/player.h"

namespace game {

void TalkInteraction::Register() {
    Player::RegisterInteraction(NAME, Player::ORDER_NPC, [](Player& player, InteractableObject& io) {
        auto* npc = dynamic_cast<NPC*>(&io);
        if (!npc) return false;
        DialogueSystem* system = engine::FindObjectOfType<DialogueSystem>();
        if (!system) return false;
        return TalkToNPC(player, *npc, *system);
    });
}

bool TalkInteraction::TalkToNPC(Player& player, NPC& npc, DialogueSystem& system) {
    if (!npc.Interactable() || !system.IsIdle()) return false;
    engine::Transform* camera = player.mainCameraTransform.Get();
    if (!camera) return false;
    if (!system.dialogueRunner || !system.dialogueRunner->NodeExists(npc.dialogueStartNode)) {
        // Said once per node: the player may keep pressing at a character that has no words.
        static std::set<std::string> reported;
        if (reported.insert(npc.dialogueStartNode).second)
            engine::Log::Warning("Dialogue: no script node '" + npc.dialogueStartNode +
                                 "'; the character says nothing");
        return true;
    }
    bool facingFront = true;
    if (npc.biDirectional) {
        engine::Transform* nt = npc.t ? npc.t.Get() : npc.transform();
        facingFront = engine::Vector3::Dot(camera->forward(), nt->forward()) > 0.0f;
    }
    npc.SetSpeechBubbleActive(false, facingFront);
    engine::Ref<DialogueSystem> systemRef(&system);
    engine::Ref<NPC> npcRef(&npc);
    engine::Ref<engine::Transform> cameraRef(camera);
    player.EnterMode(npc, &npc, [systemRef, npcRef, cameraRef](std::function<void()> exit) {
        DialogueSystem* s = systemRef.Get();
        NPC* n = npcRef.Get();
        engine::Transform* c = cameraRef.Get();
        if (!s || !n || !c) {
            exit();
            return;
        }
        s->TalkToNPC(*n, *c, std::move(exit));
    });
    return true;
}

}  // namespace game
