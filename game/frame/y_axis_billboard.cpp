// Upright billboard.
#include "game/frame/y_axis_billboard.h"

#include "game/frame/player_body.h"

namespace game {

void YAxisBillboard::Update() {
    engine::Transform* player = PlayerBody::Current();
    if (!player) return;
    engine::Transform* t = mainT ? mainT.Get() : transform();
    engine::Vector3 target = player->position();
    // Aiming at this object's own height keeps the look direction level, so the sprite never
    // tilts.
    target.y = t->position().y;
    // A player straight above or below gives no direction, so the last rotation stays.
    if ((target - t->position()).SqrMagnitude() < 1e-10f) return;
    t->LookAt(target);
}

}  // namespace game
