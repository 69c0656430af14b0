// HallOfFameManager: a fixed set of mounting points filled, once, from the server's
// hall-of-fame list of the selected theme (or of the main gallery without one). It asks
// on its first frame: the feed makes the request itself and hangs the reply, so there is
// nothing to wait for first. Main thread only. Depends on the art feed (through
// SpecialGalleryFeed) and the engine.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class HallOfFameManager : public engine::Clonable<HallOfFameManager> {
public:
    std::vector<engine::Ref<engine::Transform>> spawnLocations;

    void Start() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(spawnLocations);
    }
};

}  // namespace game
