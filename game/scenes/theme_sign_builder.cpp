// The sign's plate and text; the component decides what it says and whether it shows.
#include "game/scenes/theme_sign_builder.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using namespace engine;

constexpr float SCALE = 0.005f;  // world units per canvas unit
// The plate in canvas units: 3.2 / 0.005 = 640 wide and 0.9 / 0.005 = 180 high.
constexpr Vector2 SIZE{ThemeSignLook::WIDTH / SCALE, ThemeSignLook::HEIGHT / SCALE};

}  // namespace

WeeklyThemeSign* BuildWeeklyThemeSign(Scene scene, Vector3 position, Quaternion rotation, Transform* parent) {
    GameObject* root =
        parent ? GameObject::Create("Weekly Theme Sign", parent) : GameObject::Create("Weekly Theme Sign", scene);
    // With a parent the pose is applied as local; without one the same values are world
    // coordinates.
    if (parent) {
        root->transform()->SetLocalPosition(position);
        root->transform()->SetLocalRotation(rotation);
    } else {
        root->transform()->SetPositionAndRotation(position, rotation);
    }
    // Wired while inactive: the sign decides on creation whether it shows.
    root->SetActive(false);
    auto* sign = root->AddComponent<WeeklyThemeSign>();

    Canvas* canvas = UIFactory::CreateWorldCanvas("Sign", SIZE, SCALE);
    canvas->worldRasterScale = 2;
    Transform* ct = canvas->transform();
    // The canvas takes its pose from the root, so the local position, rotation and scale are all
    // set explicitly below. The scale has to stay SCALE for the 640-unit plate to measure 3.2 in
    // an unscaled parent.
    ct->SetParent(root->transform(), false);
    ct->SetLocalPosition({});
    ct->SetLocalRotation(Quaternion{});
    ct->SetLocalScale({SCALE, SCALE, SCALE});
    Image* body = UIFactory::CreatePanel(ct, "Plate", {0.5f, 0.5f}, {0, 0}, SIZE, UIStyle::PAPER);
    TextLabel* text = UIFactory::CreateText(body->transform(), "Text", "", {0.5f, 0.5f}, {0, 0}, SIZE - Vector2{48, 24},
                                            64, TextAlignment::MiddleCenter);
    // The theme's words are shown as written, with no markup read from them.
    text->richText = false;
    text->color = UIStyle::ACCENT_DARK;
    // Has to be set before the root is switched on below, since the sign writes its text through
    // this reference.
    sign->themeText = Ref<TextLabel>(text);
    DarkModeTheme::Follow(ct);

    root->SetActive(true);
    return sign;
}

}  // namespace game
