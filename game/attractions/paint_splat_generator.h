// PaintSplatGenerator: a decoration that scatters splats in a flat spiral under
// `spawnCenter` on its first frame: two and a half turns over `splatCount` splats, each at
// a random radius between the two limits (squashed along the spiral's depth by
// `xyRatio`), lying face up at a random turn, in a random brush colour, each drawn over
// the one before. These are ordinary scene objects, not splats of the ring.
// Main thread only. Depends on the splat shapes, the player's brush colours and the
// engine's sprite renderer.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class PaintSplatGenerator : public engine::Clonable<PaintSplatGenerator> {
public:
    static constexpr double SPIRAL_DEGREES = 900;

    // Editor-set: shapes of SplatSprites to draw from (all of them when empty).
    std::vector<int> splatSprites;
    engine::Ref<engine::Transform> spawnCenter;
    float radiusMin = 0.5f, radiusMax = 3.0f;
    float xyRatio = 1.0f;
    int splatCount = 40;

    void Start() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(spawnCenter);
    }
};

}  // namespace game
