// Places the museum's characters: the cast of the entrance hall in "MainScene" (the guide
// by the easel, the theme herald by the weekly-theme portal, the restorer by the fixed
// canvases, the collector by the hall-of-fame wall, the critic by the sculpture, the
// doorkeeper by the south door, a pigeon and a visitor asleep on the bench), the ghost
// and guard spawners of the gallery rooms with their looks, and a few characters in
// "TopRatedScene". Each character has its own drawn frame loop and voice pitch; names and
// bubble lines come from the localisation table and follow the language.
// Depends on the characters, the drawn figures and the scenes' anchors; nothing of the
// dialogue runtime.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "game/dialogue/npc.h"
#include "game/scenes/character_sketches.h"
#include "game/scenes/rooms/entrance_area.h"
#include "game/scenes/rooms/top_rated_rooms.h"

namespace game {

// One character as placed: who it is, what it says and how it sounds.
struct CastMember {
    CharacterLook look = CharacterLook::Guide;
    std::string nameKey;                  // "npc_guide" ...
    std::string startNode;                // blank: bubbles only
    std::vector<std::string> bubbleKeys;  // one line each
    float pitchCenter = 1;
    bool weeklyTheme = false;             // publishes the weekly theme to its script
};

// The characters of the entrance hall, in the order BuildCharacters places them.
const std::vector<CastMember>& EntranceCast();

// One character standing at `position` (on the floor) turned to `yawDegrees`, its front
// seen by a player looking along +z of that turn.
NPC* BuildCharacter(engine::Transform* parent, const CastMember& member, engine::Vector3 position, float yawDegrees);

struct PlacedCharacters {
    std::vector<NPC*> cast;
    engine::GameObject* templates = nullptr;  // the ghost and guard looks, inactive
};

PlacedCharacters BuildCharacters(engine::Scene scene, const EntranceArea& hall);
std::vector<NPC*> BuildTopRatedCharacters(engine::Scene scene, const TopRatedArchitecture& hall);

}  // namespace game
