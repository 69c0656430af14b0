// Builds the light diamonds' templates (the ordinary one, the fast variant and the small
// diamond of the attack) and the spawner that puts them into the endless gallery's
// distant rooms. Depends on the attractions, the gallery and the engine's render types.
#pragma once

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {

class GallerySpawner;
class LightDiamond;
class LightDiamondSpawner;

struct LightDiamondTemplates {
    LightDiamond* normal = nullptr;
    LightDiamond* fast = nullptr;
};

// The two inactive diamond templates (each with its small diamond) in `scene`.
LightDiamondTemplates BuildLightDiamondTemplates(engine::Scene scene);
// The templates and the spawner following `gallery`.
LightDiamondSpawner* BuildLightDiamondSpawner(engine::Scene scene, GallerySpawner& gallery);

// "LightDiamondPreview": the endless gallery with the player in a room at cell (-2, 0)
// looking along +z, carrying the paint gun, and a light diamond hanging in the room ahead
// (AT_DISTANCE units away, at the height of the view), to see the diamonds, the gun, the
// grenades and the attack without first wandering a hundred rooms deep.
void RegisterLightDiamondPreviewScene();

// A spiral of paint splats laid on the floor at `localPos` under `parent` (a room), drawn
// when the room first runs.
void BuildSplatSpiral(engine::Transform& parent, engine::Vector3 localPos);

}  // namespace game
