// BustRandomizer: gives a gallery bust its picture on its first frame. All busts share one
// shuffled order of pictures, so successive busts never repeat a picture until every one
// has been shown; the first bust to start shuffles the order. The randomizer removes
// itself once the picture is set.
// Main thread only. Depends on the crossed-sprite element of the frame and the engine's
// sprites.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "game/frame/fake3d_element.h"

namespace game {

class BustRandomizer : public engine::Clonable<BustRandomizer> {
public:
    engine::Ref<Fake3dElement> bust;
    std::vector<std::shared_ptr<engine::Sprite>> bustSprites;

    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(bust);
    }

    // The shared order, none before the first bust started.
    static const std::optional<std::vector<std::shared_ptr<engine::Sprite>>>& randomizedSprites() {
        return sharedOrder;
    }
    static size_t randSpriteIndex() { return nextIndex; }
    // Forgets the shared order (a new run of the game, or a test).
    static void ResetSharedOrder() {
        sharedOrder.reset();
        nextIndex = 0;
    }

private:
    inline static std::optional<std::vector<std::shared_ptr<engine::Sprite>>> sharedOrder;
    inline static size_t nextIndex = 0;
};

}  // namespace game
