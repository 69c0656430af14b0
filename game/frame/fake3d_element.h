// Fake3dElement: gives a flat sprite some depth with two crossed copies, and shows the
// one that faces the player best (the face-on copy within 45 degrees of its axis, the
// crossed copy otherwise). Beyond 30 units the last choice stays. Depends on the engine's
// sprite renderers and PlayerBody.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"

namespace game {

class Fake3dElement : public engine::Clonable<Fake3dElement> {
public:
    engine::Ref<engine::GameObject> regularCopy;
    engine::Ref<engine::Transform> regularCopyT;
    engine::Ref<engine::GameObject> ninetyDegreeCopy;
    engine::Ref<engine::SpriteRenderer> sr1;
    engine::Ref<engine::SpriteRenderer> sr2;

    static constexpr float NEAR_SQR_DISTANCE = 900.0f;  // 30 units

    void Awake() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(regularCopy);
        remap(regularCopyT);
        remap(ninetyDegreeCopy);
        remap(sr1);
        remap(sr2);
    }
};

}  // namespace game
