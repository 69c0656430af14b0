// BobUpAndDown: floats an object up and down on a sine wave of the physics clock, each
// one at its own random phase. Only the local height changes. Depends on the engine's
// transforms, time and random generator.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class BobUpAndDown : public engine::Clonable<BobUpAndDown> {
public:
    float amplitude = 0.1f;
    float frequency = 0.3f;
    engine::Ref<engine::Transform> mainT;
    float startY = 0;
    float randomOffset = 0;

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainT);
    }
};

}  // namespace game
