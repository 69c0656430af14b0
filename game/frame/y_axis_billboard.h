// YAxisBillboard: turns a sprite to face the player about the vertical axis only.
// Depends on the engine's transforms and PlayerBody.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class YAxisBillboard : public engine::Clonable<YAxisBillboard> {
public:
    engine::Ref<engine::Transform> mainT;  // its own transform when empty

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainT);
    }
};

}  // namespace game
