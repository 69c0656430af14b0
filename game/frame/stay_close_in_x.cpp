// Follow along x.
#include "game/frame/stay_close_in_x.h"

namespace game {

void StayCloseInX::Update() {
    if (!target) return;
    engine::Transform* follower = t ? t.Get() : transform();
    engine::Vector3 p = follower->position();
    float goal = target->position().x;
    float d = goal - p.x;
    // With maxDistance 1, x at 0 and goal at 3, d is 3 and x becomes 2; at d = 0.5 x stays.
    if (d > maxDistance) p.x = goal - maxDistance;
    if (d < -maxDistance) p.x = goal + maxDistance;
    follower->SetPosition(p);
}

}  // namespace game
