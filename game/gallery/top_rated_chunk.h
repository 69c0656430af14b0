// TopRatedChunk: one small room of the top-rated scene, attached to a room object built
// elsewhere (its root and its mounting points, best-ranked first). The art feed hangs
// the ranked paintings on it. Main thread only. Depends on the engine only.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace game {

class TopRatedChunk : public engine::Clonable<TopRatedChunk> {
public:
    engine::Ref<engine::Transform> t;
    std::vector<engine::Ref<engine::Transform>> paintingSpawnLocations;

    // Makes `root` a top-rated room whose paintings hang on `mounts` in order.
    static TopRatedChunk* Attach(engine::GameObject& root, std::vector<engine::Ref<engine::Transform>> mounts);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(t);
        remap(paintingSpawnLocations);
    }
};

}  // namespace game
