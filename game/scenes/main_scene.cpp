// Builds "MainScene" and "TopRatedScene": the lobby room and a gallery that fills it.
#include "game/scenes/main_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/frame/scenes.h"
#include "game/scenes/lobby_canvas.h"
#include "game/scenes/lobby_easel.h"
#include "game/scenes/lobby_gallery.h"
#include "game/scenes/lobby_room.h"
#include "game/scenes/painting_rig.h"
#include "game/scenes/painting_mode.h"
#include "game/scenes/rating_rig.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/net/art_networking.h"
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

// A finished painting on a stand a few steps in front of the entrance, to be rated: the
// first top-rated record, hung once the server answers.
void HangRatingStand(engine::Scene scene) {
    engine::GameObject* mount = engine::GameObject::Create("Rating Stand", scene);
    mount->transform()->SetPosition(LOBBY_START + engine::Vector3{0, 1.7f, 3.0f});
    engine::Ref<GalleryPaintingCanvas> canvas(PaintingCanvasTemplate::Build(*mount->transform(), "Canvas"));
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    net->LoadTopFiles([canvas](ArtNetworking::FileList files) {
        GalleryPaintingCanvas* c = canvas.Get();
        if (!c || files.empty()) return;
        auto record = std::make_shared<protocol::FileData>(files.front());
        // The generated samples are nobody's; the stand's copy names two painters so the
        // caption has someone to show.
        if (record->creator1Username.empty() && record->creator2Username.empty()) {
            record->creator1Username = "mika";
            record->creator2Username = "ren_paints";
        }
        c->SetupForData(record, PaintingStatus::Complete, 0);
    });
}

// The entrance gallery also has the easel by the door, and the painting mode to paint it.
void BuildMainScene(engine::Scene scene) {
    LobbyRoom room = BuildGalleryScene(scene, "main_gallery", LobbyGallery::Source::Feed);
    BuildLobbyEasel(scene);
    PaintingMode::Build(scene, room.player);
    BuildRatingRig(scene, room.player);
    HangRatingStand(scene);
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
