// The stand is a foot, a post and a housing just larger than the screen; the screen's
// canvas sits on the housing's front face.
#include "game/scenes/kiosk_builder.h"

#include "engine/core/game_object.h"
#include "game/attractions/paint_gun.h"
#include "game/player/player.h"
#include "game/scenes/architecture.h"

namespace game {

using namespace engine;

LoginKiosk* BuildLoginKiosk(Transform& floorAnchor) {
    GameObject* root = GameObject::Create("Login Kiosk", &floorAnchor);
    // The kiosk's +z, the screen's, points away from its reader, as wall-hung things do.
    root->transform()->SetLocalRotation(Quaternion::AngleAxis(180, Vector3::Up()));
    // Wired while inactive: the kiosk restores a stored login when it starts.
    root->SetActive(false);
    Transform& t = *root->transform();
    const float z = KioskLook::STAND_DEPTH;
    const Vector2 screen{LoginKiosk::SCREEN_SIZE.x * LoginKiosk::SCREEN_SCALE,
                         LoginKiosk::SCREEN_SIZE.y * LoginKiosk::SCREEN_SCALE};
    constexpr float HOUSING_DEPTH = 0.08f;
    ArchBlock(t, "Kiosk Foot", {0, 0.03f, z}, {0.7f, 0.06f, 0.5f});
    // The post ends under the housing and stands behind its front face.
    const float postHeight = KioskLook::SCREEN_HEIGHT - screen.y / 2;
    ArchBlock(t, "Kiosk Post", {0, postHeight / 2, z + 0.02f}, {0.16f, postHeight, 0.08f});
    ArchBlock(t, "Kiosk Housing", {0, KioskLook::SCREEN_HEIGHT, z},
              {screen.x + 0.08f, screen.y + 0.08f, HOUSING_DEPTH});
    LoginKiosk* kiosk = LoginKiosk::Build(*root, {0, KioskLook::SCREEN_HEIGHT, z - HOUSING_DEPTH / 2 - 0.005f});
    LoginKiosk::RegisterInteraction();
    // The screen needs both hands: the paint gun goes away first (this step never uses
    // the kiosk itself, so the kiosk's own step follows).
    Player::RegisterInteraction("put away the paint gun at the kiosk", Player::ORDER_KIOSK - 1,
                                [](Player&, InteractableObject& io) {
                                    if (dynamic_cast<LoginKiosk*>(&io) == nullptr) return false;
                                    if (PaintGun* gun = PaintGun::instance.Get(); gun && gun->PaintGunEquipped())
                                        gun->SetPaintGunEquipped(false);
                                    return false;
                                });
    root->SetActive(true);
    return kiosk;
}

}  // namespace game
