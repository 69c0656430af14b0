// The attractions' hooks into the player.
#include "game/attractions/attractions_wiring.h"

#include <algorithm>

#include "game/attractions/grenade_thrower.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/spider_horse.h"
#include "game/attractions/splat_manager.h"
#include "game/attractions/splat_sprites.h"
#include "game/gallery/painting_canvas.h"
#include "game/player/player.h"

namespace game {

namespace {

// Hooks the paint gun, the grenades, the splat ring and the hoof prints into the player's
// services. ConnectAttractionsToPlayer installs the hooks, and the functions above it do the work
// when the player runs them. The gun and the thrower are looked up at each call, so a scene
// lacking either just skips it, and sharing one hook keeps the gun's update first.
void UpdateGunAndGrenades(Player&) {
    if (PaintGun* gun = PaintGun::instance.Get()) gun->ControlUpdate();
    if (GrenadeThrower* thrower = GrenadeThrower::instance.Get()) thrower->ControlUpdate();
}

void ResetSplatsForNewPlayer(Player&) { SplatManager::Reset(); }

template <class Hooks>
void AddOnce(Hooks& hooks, void (*function)(Player&)) {
    // std::function objects cannot be compared with each other, so the plain function pointer
    // inside is compared instead. A hook holding a lambda yields null here and counts as
    // different.
    const bool present = std::any_of(hooks.begin(), hooks.end(), [&](const auto& hook) {
        auto* target = hook.template target<void (*)(Player&)>();
        return target && *target == function;
    });
    if (!present) hooks.emplace_back(function);
}

}  // namespace

void ConnectAttractionsToPlayer(PlayerServices& services) {
    // A painted spider horse's steps print hooves into the splat ring.
    SpiderHorseLeg::leaveHoofPrint = [](engine::Vector3 pos, engine::Quaternion rotation, engine::Color color, float scale) {
        SplatManager::CreateSplat(pos, rotation, SplatSprites::Instance().hoofSprite, color, scale, false);
    };
    AddOnce(services.controlUpdates, &UpdateGunAndGrenades);
    AddOnce(services.creationHooks, &ResetSplatsForNewPlayer);
    // Tried before the canvases' own step, which it never takes from: it only puts the gun away.
    Player::RegisterInteraction("put away the paint gun", Player::ORDER_CANVAS - 1,
                                [](Player&, InteractableObject& io) {
                                    // Other kinds of object leave the gun in hand.
                                    if (dynamic_cast<PaintingCanvas*>(&io) == nullptr) return false;
                                    if (PaintGun* gun = PaintGun::instance.Get(); gun && gun->PaintGunEquipped())
                                        gun->SetPaintGunEquipped(false);
                                    return false;
                                });
}

}  // namespace game
