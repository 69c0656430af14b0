// TalkInteraction: the player's way of using a character. Registered with the player as
// the kind tried at ORDER_NPC: it fades the character's bubble, asks for the player's
// control to be off on the character's behalf and hands the conversation to the scene's
// DialogueSystem, whose exit gives control back. A character whose start node the
// scripts lack says nothing. Main thread only. Depends on the player and the dialogue glue.
#pragma once

namespace game {

class Player;
class NPC;
class DialogueSystem;

class TalkInteraction {
public:
    static constexpr const char* NAME = "npc";
    // Adds (or replaces) the player's step for characters.
    static void Register();
    // What that step does; false when `npc` cannot talk (the player then tries other kinds).
    static bool TalkToNPC(Player& player, NPC& npc, DialogueSystem& system);
};

}  // namespace game
