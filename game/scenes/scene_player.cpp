// The player, its screens and the opening fade, as every walkable scene has them.
#include "game/scenes/scene_player.h"

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_style.h"
#include "game/accounts/player_ui.h"
#include "game/frame/screen_overlay.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/player/player_builder.h"
#include "game/settings/audio_manager.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/fade_in_canvas.h"
#include "game/settings/settings_manager.h"
#include "game/settings/settings_ui.h"

namespace game {

using namespace engine;

// The HUD is built first because the player builder receives it through the options. Both are
// returned, so the caller can hand the player on to BuildSettingsScreen; the settings screen and
// the fade are separate calls.
ScenePlayer BuildScenePlayer(Scene scene, Vector3 position, float yawDegrees) {
    if (!FindObjectOfType<InputUtil>(true)) InputUtil::EnsureExists();
    if (!Resources::Has(AudioManager::AUDIO_MANAGER_PATH)) AudioManager::RegisterTemplate();
    // Outside the guards, so the saved controls are loaded again for each scene, once the registry
    // is sure to exist.
    InputUtil::LoadControlOverrides();

    ScenePlayer out;
    PlayerBuildOptions o;
    o.position = position;
    o.yawDegrees = yawDegrees;
    o.hud = out.hud = PlayerUI::Build(scene);
    DarkModeTheme::Follow(out.hud->transform());
    out.player = PlayerBuilder::Build(scene, o);
    // Without a main camera the sky setup is skipped and the player is still returned.
    if (Camera* cam = out.player->mainCamera.Get()) {
        cam->clearFlags = CameraClearFlags::Skybox;
        cam->skybox = DarkModeSettings::Instance().skyboxMaterial;
        cam->backgroundColor = UIStyle::PAPER;
    }
    return out;
}

// Needs a player that is already built, since the finished screen is stored on it.
void BuildSettingsScreen(Player& player) {
    SettingsUI* settings = SettingsUI::Build();
    // The screen swaps paper and ink with the rest of the game.
    DarkModeTheme::Follow(settings->transform());
    // Held as a plain Component reference, so the player's field does not depend on the SettingsUI
    // type.
    player.settingsUI = Ref<Component>(settings);
}

// Call after BuildScenePlayer and BuildSettingsScreen, so that the HUD and the settings screen
// already follow the theme when the mode is set.
void BuildSceneFade(Scene scene) {
    // The stored mode, applied once the scene's objects stand.
    DarkModeSettings::Instance().SetDarkMode(SettingsManager::DarkModeEnabled());
    GameObject* fade = GameObject::Create("Fade In", scene);
    fade->AddComponent<ScreenOverlay>();
    fade->AddComponent<FadeInCanvas>();
}

}  // namespace game
