// Rotator: spins an object about its own axes at a steady rate. Depends on the engine's
// transforms and time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class Rotator : public engine::Clonable<Rotator> {
public:
    engine::Ref<engine::Transform> mainTransform;  // its own transform when empty
    engine::Vector3 rotation;                      // degrees per second about the local axes

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainTransform);
    }
};

}  // namespace game
