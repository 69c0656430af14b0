// The glide back to a corridor's start.
#include "game/gallery/linear_spawner.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/player/player.h"

namespace game {

int32_t LinearSpawner::RoomIndexFromOffset(float offset, float roomSize) {
    // Far beyond any corridor's capacity either way; keeps the conversion defined.
    constexpr float LIMIT = 1.0e9f;
    const float rooms = std::clamp(offset / roomSize, -LIMIT, LIMIT);
    return engine::Mathf::RoundToInt(rooms);
}

void LinearSpawner::ReturnIfGonePastLastRoom(int32_t posIndex, int32_t lastRoomIndex) {
    if (posIndex <= lastRoomIndex || returnRoutine.IsRunning()) return;
    Player* player = Player::instance.Get();
    if (!player) return;
    if (player->characterController) player->characterController->SetEnabled(false);

    InteractableObject* horse = player->currentHorse.Get();
    engine::Transform* moved = horse ? horse->transform()->root() : (player->t ? player->t.Get() : player->transform());
    const bool rodeHorse = horse != nullptr;
    const engine::Vector3 start = moved->position();
    const engine::Vector3 end = ReturnPosition();
    const float duration = GlideSeconds(engine::Vector3::Distance(start, end));

    // The player's routine host stays enabled while its control is off, so the glide is
    // not cut short by a mode that takes control.
    engine::Component* host = player->GetComponent<PlayerRoutineHost>();
    if (!host) host = player->gameObject()->AddComponent<PlayerRoutineHost>();

    engine::Ref<engine::Transform> target(moved);
    engine::Ref<Player> playerRef(player);
    engine::Ref<LinearSpawner> self(this);
    auto change = [target, start, end](float p) {
        engine::Transform* tr = target.Get();
        if (!tr) return;
        const float e = Easing::easeInOutSine(0.0f, 1.0f, p);
        tr->SetPosition(start + (end - start) * e);
    };
    auto done = [self, playerRef, rodeHorse] {
        if (LinearSpawner* s = self.Get()) s->returnRoutine.Reset();
        Player* p = playerRef.Get();
        if (p && !rodeHorse && p->characterController) p->characterController->SetEnabled(true);
    };
    returnRoutine = AnimRoutines::CreateWorldAnimRoutine(*host, duration, change, done);
}

}  // namespace game
