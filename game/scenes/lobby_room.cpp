// The entrance room: 12 wide, 14 deep and 4.5 high, closed all round. The canvases sit
// where the eye of a player standing at the entrance meets them: two on the far wall and
// two on each side wall, far enough down the room to be in view.
#include "game/scenes/lobby_room.h"

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/settings/fade_in_canvas.h"
#include "game/frame/screen_overlay.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/scenes/architecture.h"
#include "game/scenes/lobby_canvas.h"
#include "game/scenes/prompt_hud.h"
#include "game/scenes/scene_player.h"
#include "game/settings/audio_manager.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/settings_manager.h"

namespace game {

namespace {

using namespace engine;

constexpr float HALF_WIDTH = 6;  // inner faces of the side walls at x = ±6
constexpr float NEAR_Z = -6;     // inner face of the entrance wall
constexpr float FAR_Z = 8;       // inner face of the far wall
constexpr float HEIGHT = 4.5f;
constexpr float WALL = 1;
constexpr float CANVAS_Y = 2.1f;
// Canvases stand this far out from the wall face (the frame's depth and a margin).
constexpr float HANG_GAP = LobbyCanvas::FRAME_DEPTH + 0.01f;

GameObject* Block(Scene scene, const char* name, Vector3 center, Vector3 size) {
    return ArchBlock(scene, name, center, size);
}

void BuildShell(Scene scene) {
    const float width = 2 * HALF_WIDTH + 2 * WALL, depth = FAR_Z - NEAR_Z;
    const float midZ = (FAR_Z + NEAR_Z) / 2;
    Block(scene, "Floor", {0, -0.5f, midZ}, {width, 1, depth + 2 * WALL});
    Block(scene, "Ceiling", {0, HEIGHT + 0.5f, midZ}, {width, 1, depth + 2 * WALL});
    Block(scene, "Far Wall", {0, HEIGHT / 2, FAR_Z + WALL / 2}, {width, HEIGHT, WALL});
    Block(scene, "Entrance Wall", {0, HEIGHT / 2, NEAR_Z - WALL / 2}, {width, HEIGHT, WALL});
    Block(scene, "Right Wall", {HALF_WIDTH + WALL / 2, HEIGHT / 2, midZ}, {WALL, HEIGHT, depth});
    Block(scene, "Left Wall", {-HALF_WIDTH - WALL / 2, HEIGHT / 2, midZ}, {WALL, HEIGHT, depth});
    // A skirting ledge along the far wall and a bench to sit the room on the floor.
    Block(scene, "Skirting", {0, 0.1f, FAR_Z - 0.1f}, {2 * HALF_WIDTH, 0.2f, 0.2f});
    Block(scene, "Bench", {0, 0.25f, 2.2f}, {3, 0.5f, 0.9f});
}

std::vector<LobbyCanvas*> HangCanvases(Scene scene) {
    std::vector<LobbyCanvas*> out;
    const Quaternion intoFar = Quaternion::LookRotation(Vector3::Forward());
    const Quaternion intoRight = Quaternion::LookRotation(Vector3::Right());
    const Quaternion intoLeft = Quaternion::LookRotation(Vector3::Left());
    for (float x : {-2.6f, 2.6f}) out.push_back(LobbyCanvas::Build(scene, "Canvas", {x, CANVAS_Y, FAR_Z - HANG_GAP}, intoFar));
    for (float z : {2.4f, 5.6f})
        out.push_back(LobbyCanvas::Build(scene, "Canvas", {HALF_WIDTH - HANG_GAP, CANVAS_Y, z}, intoRight));
    for (float z : {2.4f, 5.6f})
        out.push_back(LobbyCanvas::Build(scene, "Canvas", {-HALF_WIDTH + HANG_GAP, CANVAS_Y, z}, intoLeft));
    return out;
}

// UI objects go to the scene being built, as every object made without one.
void BuildTitle(const std::string& title) {
    Canvas* sign = UIFactory::CreateWorldCanvas("Title", {900, 110}, 0.007f);
    sign->worldRasterScale = 2;
    sign->transform()->SetPositionAndRotation({0, 3.85f, FAR_Z - 0.02f}, Quaternion::LookRotation(Vector3::Forward()));
    TextLabel* text = UIFactory::CreateText(sign->transform(), "Text", title, {0.5f, 0.5f}, {0, 0}, {900, 110}, 80,
                                            TextAlignment::MiddleCenter);
    text->enableWordWrapping = false;
    DarkModeTheme::Follow(sign->transform());
}

}  // namespace

LobbyRoom BuildLobbyRoom(Scene scene, const std::string& title) {
    LobbyRoom room;
    ScenePlayer made = BuildScenePlayer(scene, LOBBY_START);
    BuildShell(scene);
    room.canvases = HangCanvases(scene);
    BuildTitle(title);
    room.player = made.player;
    room.hud = made.hud;
    BuildSceneFade(scene);
    return room;
}

}  // namespace game
