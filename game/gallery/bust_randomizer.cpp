// Bust pictures from one shared shuffled order.
#include "game/gallery/bust_randomizer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/random_extensions.h"

namespace game {

// The first bust to start shuffles its own list and copies it into the shared order; later busts
// draw from that copy, whatever their own lists hold. With three pictures, successive busts get
// indexes 0, 1, 2, then 0 again.
void BustRandomizer::Start() {
    if (!sharedOrder) {
        RandomExtensions::Shuffle(bustSprites);
        sharedOrder = bustSprites;
    }
    const auto& order = *sharedOrder;
    // The remainder below would divide by zero on an empty order, so an empty one only warns.
    if (order.empty()) {
        engine::Log::Warning("BustRandomizer: no bust pictures for " + gameObject()->name);
    } else {
        const std::shared_ptr<engine::Sprite>& sprite = order[nextIndex % order.size()];
        nextIndex = (nextIndex + 1) % order.size();
        if (Fake3dElement* element = bust.Get()) {
            if (engine::SpriteRenderer* a = element->sr1.Get()) a->sprite = sprite;
            if (engine::SpriteRenderer* b = element->sr2.Get()) b->sprite = sprite;
        }
    }
    engine::Object::Destroy(this);
}

}  // namespace game
