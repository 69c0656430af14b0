// Builds the light diamonds' templates (the ordinary one, the fast variant and the small
// diamond of the attack) and the spawner that puts them into the endless gallery's
// distant rooms. Depends on the attractions, the gallery and the engine's render types.
#pragma once

#include "engine/core/scene_manager.h"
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

}  // namespace game
