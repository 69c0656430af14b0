// Builds "MainScene" and "TopRatedScene": the lobby room and a gallery that fills it.
#include "game/scenes/main_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/frame/scenes.h"
#include "game/scenes/lobby_canvas.h"
#include "game/scenes/easel_station.h"
#include "game/scenes/lobby_gallery.h"
#include "game/scenes/lobby_room.h"
#include "game/scenes/painting_rig.h"
#include "game/scenes/painting_mode.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_ui.h"

namespace game {

namespace {

LobbyRoom BuildGalleryScene(engine::Scene scene, const char* titleKey, LobbyGallery::Source source) {
    LobbyRoom room = BuildLobbyRoom(scene, Localizer::GetText(titleKey));
    auto* gallery = engine::GameObject::Create("Lobby Gallery", scene)->AddComponent<LobbyGallery>();
    gallery->source = source;
    for (LobbyCanvas* canvas : room.canvases) gallery->canvases.emplace_back(canvas);
    if (room.player) {
        SettingsUI* settings = SettingsUI::Build();
        // The screen swaps paper and ink with the rest of the game.
        DarkModeTheme::Follow(settings->transform());
        room.player->settingsUI = engine::Ref<engine::Component>(settings);
    }
    return room;
}

// The entrance gallery also has the easel by the door, and the painting mode to paint it.
void BuildMainScene(engine::Scene scene) {
    LobbyRoom room = BuildGalleryScene(scene, "main_gallery", LobbyGallery::Source::Feed);
    BuildEaselStation(scene, {{4.0f, 0, -3.2f}, 70.0f});
    PaintingMode::Build(scene, room.player);
}

void BuildTopRatedScene(engine::Scene scene) {
    BuildGalleryScene(scene, "top_rated", LobbyGallery::Source::TopRated);
}

}  // namespace

void RegisterMainScenes() {
    engine::SceneManager::RegisterScene(ScenesExtensions::MAIN_SCENE_NAME, BuildMainScene);
    engine::SceneManager::RegisterScene(ScenesExtensions::TOP_RATED_SCENE_NAME, BuildTopRatedScene);
}

}  // namespace game
