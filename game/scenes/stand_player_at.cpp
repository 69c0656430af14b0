// StandPlayerAt (see the header).
#include "game/scenes/stand_player_at.h"

#include "engine/core/game_object.h"
#include "game/player/first_person_controller.h"
#include "game/player/player.h"

namespace game {

void StandPlayerAt::Update() {
    // Counts before comparing, so calls 1 to 149 return and the 150th does the move.
    if (++frames < SETTLE_FRAMES) return;
    if (Player* player = Player::instance.Get(); player && player->t) {
        // Only x and z are replaced; the current height is kept.
        player->t->SetPosition({x, player->t->position().y, z});
        player->t->SetRotation(engine::Quaternion::AngleAxis(yaw, engine::Vector3::Up()));
        if (player->firstPersonController) player->firstPersonController->ResetCameraRotation();
    }
    // Reached without a player too, so the move is tried once.
    engine::Object::Destroy(this);
}

}  // namespace game
