// CullWhenFarFromPlayer: registration with the culling manager.
#include "game/frame/cull_when_far_from_player.h"

#include "engine/core/game_object.h"
#include "game/frame/cull_when_far_from_player_manager.h"

namespace game {

void CullWhenFarFromPlayer::SetNearPlayer(bool isNearPlayer) { gameObject()->SetActive(isNearPlayer); }

void CullWhenFarFromPlayer::Start() {
    mainT = transform();
    if (CullWhenFarFromPlayerManager* m = CullWhenFarFromPlayerManager::Instance()) m->Register(*this);
}

void CullWhenFarFromPlayer::OnDestroy() {
    // Objects of an unloading scene are cleared all at once by the manager. The lookup
    // makes no manager: with none there is nothing to leave.
    if (CullWhenFarFromPlayerManager::applicationIsQuitting()) return;
    if (!gameObject()->scene().isLoaded()) return;
    if (CullWhenFarFromPlayerManager* m = CullWhenFarFromPlayerManager::InstanceUnsafe()) m->Unregister(*this);
}

}  // namespace game
