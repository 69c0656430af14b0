// The lift into the entrance at the start of a run.
#include "game/attractions/intro_elevator.h"

#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/player/player.h"

namespace game {

using namespace engine;

// Start either puts the platform at its end position or runs Lift, which takes control from the
// player, attaches it to the platform, waits for the move and then undoes each change. The static
// flag decides between the two and outlives any single elevator object.
void IntroElevator::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(platformT);
    remap(elevatorSound);
    remap(prevPlayerParent);
}

void IntroElevator::Start() {
    if (!platformT) return;
    if (alreadyPlayedAnimation) {
        platformT->SetLocalPosition(platformEndPos);
        return;
    }
    (void)StartRoutine(Lift());
}

Routine IntroElevator::Lift() {
    Player* player = Player::instance.Get();
    // With nobody to carry, the platform goes straight up and the flag stays unset, so a later
    // start can still play the ride.
    if (!player || !player->t) {
        platformT->SetLocalPosition(platformEndPos);
        co_return;
    }
    Ref<Player> playerRef(player);
    Ref<Transform> platform = platformT;
    const Vector3 start = platformT->localPosition();
    const Vector3 end = platformEndPos;
    // Saved before the body is attached to the platform, which would overwrite it.
    prevPlayerParent = Ref<Transform>(player->t->parent());
    player->SetEnabled(false);
    if (player->characterController) player->characterController->SetEnabled(false);
    player->t->SetParent(platformT.Get(), false);
    player->t->SetLocalPosition({0, PLAYER_HEIGHT, 0});
    if (elevatorSound) elevatorSound->PlayElevatorSound(moveTime, ACCEL_TIME);
    // Named first: a function built inside a co_await expression is freed twice by g++ 12.
    AnimRoutines::ChangeFunction rise = [platform, start, end](float p) {
        if (platform) platform->SetLocalPosition(start + (end - start) * Mathf::Clamp01(Easing::easeOutSine(0, 1, p)));
    };
    co_await AnimRoutines::UIAnimRoutine(moveTime, rise, nullptr);
    // Set only after the move has finished, so a ride cut short does not count as played.
    alreadyPlayedAnimation = true;
    // Looked up again because the player may have been destroyed during the wait.
    if (Player* p = playerRef.Get()) {
        p->t->SetParent(prevPlayerParent.Get(), true);
        p->SetEnabled(true);
        if (p->characterController) p->characterController->SetEnabled(true);
    }
}

}  // namespace game
