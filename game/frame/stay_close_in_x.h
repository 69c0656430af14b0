// StayCloseInX: keeps an object within maxDistance of a target along the world x axis,
// dragging it along when the target gets too far. Depends on the engine's transforms.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class StayCloseInX : public engine::Clonable<StayCloseInX> {
public:
    engine::Ref<engine::Transform> t;  // the follower; its own transform when empty
    engine::Ref<engine::Transform> target;
    float maxDistance = 1;

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(t);
        remap(target);
    }
};

}  // namespace game
