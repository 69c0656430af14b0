// Upright billboard.
#include "game/frame/y_axis_billboard.h"

#include "game/player/player.h"

namespace game {

void YAxisBillboard::Update() {
    Player* player = Player::instance.Get();
    if (!player || !player->t) return;
    engine::Transform* t = mainT ? mainT.Get() : transform();
    engine::Vector3 target = player->t->position();
    target.y = t->position().y;
    if ((target - t->position()).SqrMagnitude() < 1e-10f) return;
    t->LookAt(target);
}

}  // namespace game
