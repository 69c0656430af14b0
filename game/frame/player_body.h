// PlayerBody: where the player's body is, for the frame's helpers that react to the
// player (distance culling, billboards, crossed sprites). The player registers its body
// transform when it wakes; the handle is generational, so once that object is destroyed
// Current() answers nullptr and the helpers wait for the next player. Main thread only.
// Depends on the engine's transforms only: it must not know the player's own type, which
// lives in a layer above the frame.
#pragma once

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class PlayerBody {
public:
    // The body transform of the live player, or nullptr while there is none.
    static engine::Transform* Current() { return body.Get(); }
    // Called by the player as it wakes; nullptr forgets the body.
    static void Track(engine::Transform* transform) { body = engine::Ref<engine::Transform>(transform); }

private:
    static inline engine::Ref<engine::Transform> body;
};

}  // namespace game
