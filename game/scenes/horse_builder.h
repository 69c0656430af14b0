// Builders of the museum's horses, modelled from outlined paper boxes in the museum's
// ink-on-paper look: the rigid-body horse with its swinging legs, running sound and
// neighs, and the spider horse on four jointed legs with step sounds. Each builder
// registers the player's riding step (idempotent). Also the placement of both kinds in
// the entrance hall and in the special room's template.
// Depends on the horse kinds, the sound library and the engine's meshes, colliders,
// rigid bodies and audio sources; the scenes call it.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"

namespace game {

class NormalHorse;
class SpiderHorse;

// A horse standing with its root (just above the floor) at `localPos` under `parent`,
// facing `yawDegrees` about the vertical.
NormalHorse* BuildNormalHorse(engine::Transform& parent, engine::Vector3 localPos, float yawDegrees);
SpiderHorse* BuildSpiderHorse(engine::Transform& parent, engine::Vector3 localPos, float yawDegrees);

// One of each beside the entrance hall's player start (`hallRoot`: the hall's root), and
// one of each in the special room's template, so every special room has them. Both wake
// only once their room stands still (gallery rooms rise into their cell after waking).
void BuildEntranceHorses(engine::Transform& hallRoot);
void BuildSpecialRoomHorses(engine::Transform& specialRoomRoot);

}  // namespace game
