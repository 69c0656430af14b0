// The rooms' preview scenes: architecture from the room builders, a walking player on the
// start anchor, and stand-ins on the anchors.
#include "game/scenes/rooms/rooms_preview.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_style.h"
#include "game/accounts/player_ui.h"
#include "game/frame/screen_overlay.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/player/player_builder.h"
#include "game/scenes/architecture.h"
#include "game/scenes/rooms/corridor_rooms.h"
#include "game/scenes/rooms/entrance_area.h"
#include "game/scenes/rooms/top_rated_rooms.h"
#include "game/settings/audio_manager.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/fade_in_canvas.h"
#include "game/settings/settings_manager.h"

namespace game {

using namespace engine;

namespace {

// Runs after the rooms are built. The HUD comes before the player because PlayerBuilder takes it
// through the options; dark mode and the fade come last, when rooms, HUD and player are in place.
void BuildPlayer(Scene scene, const Transform& start) {
    // Both guards create something only when it is missing, so whatever an earlier scene left in
    // place is kept.
    if (!FindObjectOfType<InputUtil>(true)) InputUtil::EnsureExists();
    if (!Resources::Has(AudioManager::AUDIO_MANAGER_PATH)) AudioManager::RegisterTemplate();
    InputUtil::LoadControlOverrides();
    PlayerBuildOptions o;
    o.position = start.position();
    // Only the turn about the vertical is taken from the anchor; a tilt in its direction would be
    // dropped.
    o.yawDegrees = start.eulerAngles().y;
    o.hud = PlayerUI::Build(scene);
    DarkModeTheme::Follow(o.hud->transform());
    Player* player = PlayerBuilder::Build(scene, o);
    if (Camera* cam = player->mainCamera.Get()) {
        cam->clearFlags = CameraClearFlags::Skybox;
        cam->skybox = DarkModeSettings::Instance().skyboxMaterial;
        cam->backgroundColor = UIStyle::PAPER;
    }
    DarkModeSettings::Instance().SetDarkMode(SettingsManager::DarkModeEnabled());
    GameObject* fade = GameObject::Create("Fade In", scene);
    fade->AddComponent<ScreenOverlay>();
    fade->AddComponent<FadeInCanvas>();
}

// Canvases face back along their mount, so each hangs from a holder turned half round.
void HangBlankCanvases(const std::vector<Transform*>& mounts) {
    for (Transform* mount : mounts) {
        GameObject* holder = GameObject::Create("Canvas Holder", mount);
        holder->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
        PaintingCanvasTemplate::Build(*holder->transform(), "Preview Canvas");
    }
}

// A flat upright slab where something will stand: `size` wide and high.
void StandIn(Transform* anchor, Vector2 size) {
    // The block is placed by its centre, so raising it by half its height puts its foot at the
    // anchor's origin: {2, 3} gives a centre at 1.5 and a block from 0 to 3.
    ArchBlock(*anchor, "Stand In", {0, size.y / 2, 0}, {size.x, size.y, 0.1f});
}

// Returns the anchor the player starts on.
Transform* BuildMuseumRooms(Scene scene) {
    EntranceArea area = BuildEntranceArea(scene);
    EastWing wing = BuildEastWing(scene);
    HangBlankCanvases(area.fixedCanvasMounts);
    HangBlankCanvases(area.hallOfFamePreviewMounts);
    HangBlankCanvases(wing.hallOfFameMounts);
    HangBlankCanvases(wing.myPaintingsFirstRoom.mounts);
    HangBlankCanvases(wing.likedFirstRoom.mounts);
    for (Transform* t : area.topRatedPortals) StandIn(t, {2, 3});
    for (Transform* t : area.linkPortals) StandIn(t, {2, 3});
    // Mounts in this room take portals rather than canvases, hence the same slab as for the other
    // portals.
    for (Transform* t : wing.gotwFirstRoom.mounts) StandIn(t, {2, 3});
    StandIn(area.weeklyThemePortal, {2.6f, 3.6f});
    StandIn(area.kioskPlace, {1.4f, 2});
    StandIn(area.easelStation, {1.8f, 2.6f});
    StandIn(area.lever, {0.3f, 1.2f});

    // One room of each corridor beyond its first, placed as the spawners place them.
    struct Next {
        MountedRoom (*build)();
        Vector3 first, step;
        float yaw;
    };
    // Each step is one cell (RoomKit::CELL, 22) along the corridor's own direction: -z, +x and +z.
    // The numbers are written out here, so a change of CELL has to be repeated or these rooms no
    // longer meet the first ones.
    const Next corridors[] = {
        {BuildMyPaintingsRoomTemplate, CorridorRooms::MY_PAINTINGS_FIRST_ROOM, {0, 0, -22}, CorridorRooms::MY_PAINTINGS_YAW},
        {BuildLikedRoomTemplate, CorridorRooms::LIKED_FIRST_ROOM, {22, 0, 0}, CorridorRooms::LIKED_YAW},
        {BuildGotwRoomTemplate, CorridorRooms::GOTW_FIRST_ROOM, {0, 0, 22}, CorridorRooms::GOTW_YAW}};
    for (const Next& c : corridors) {
        // The template itself becomes the room instead of being cloned, so each further room needs
        // its own call of the builder. Its mounts stay bare.
        MountedRoom room = c.build();
        room.root->SetPositionAndRotation(c.first + c.step, Quaternion::Euler(0, c.yaw, 0));
        room.root->gameObject()->SetActive(true);
    }
    return area.playerStart;
}

// The rooms are finished before BuildPlayer starts, because their start anchor is its argument.
void BuildRoomsPreview(Scene scene) { BuildPlayer(scene, *BuildMuseumRooms(scene)); }

// The same rooms seen from elsewhere: a start point and a direction to look in.
struct Viewpoint {
    const char* scene;
    Vector3 position, look;
};
// BuildViewpoint and the registration below pick entries by index, so the order counts. `look`
// need not have unit length: {1, 0, 0.8} is about 1.28 long and is normalised to roughly (0.78, 0,
// 0.62) before use.
constexpr Viewpoint VIEWPOINTS[] = {
    {"EastWingPreview", {14, 0.05f, -8}, {1, 0, 0.8f}},         // across the monument
    {"MyPaintingsPreview", {22, 0.05f, -12.5f}, {0, 0, -1}},    // in the hub's south door
    {"LikedPreview", {34.5f, 0.05f, 0}, {1, 0, 0}},             // in the hub's east door
    {"GotwPreview", {22, 0.05f, 12.5f}, {0, 0, 1}},             // in the hub's north door
};

// The index is a template argument so that each viewpoint gets a builder taking nothing but the
// scene, the same form as the other previews register.
template <size_t I>
void BuildViewpoint(Scene scene) {
    // The museum's own start anchor is ignored here; the viewpoint supplies another.
    BuildMuseumRooms(scene);
    const Viewpoint& v = VIEWPOINTS[I];
    // The root stands unturned at the origin, so the viewpoint's local position is also its world
    // position.
    Transform* start = RoomKit::Anchor(*RoomKit::Root(scene, "Preview Start", {}, 0), "Start", v.position, v.look.Normalized());
    BuildPlayer(scene, *start);
}

void BuildTopRatedPreview(Scene scene) {
    TopRatedArchitecture arch = BuildTopRatedArchitecture(scene);
    // Segments are centred on x = 0, 10, ... 80 and reach 5 either way, so the gallery runs
    // unbroken from the hall's end at -5 to 85. Each pass builds a new template, places it and
    // switches it on, since the builder hands it over inactive.
    for (int i = 0; i < 9; ++i) {
        MountedRoom room = BuildTopRatedRoomTemplate();
        room.root->SetPosition({TopRatedRooms::SEGMENT * static_cast<float>(i), 0, 0});
        room.root->gameObject()->SetActive(true);
        HangBlankCanvases(room.mounts);
    }
    StandIn(arch.returnPortal, {2, 3});
    BuildPlayer(scene, *arch.playerStart);
}

}  // namespace

void RegisterRoomsPreviewScenes() {
    SceneManager::RegisterScene("RoomsPreview", BuildRoomsPreview);
    // Name and builder must use the same index, or a scene opens at another's viewpoint. A new
    // entry in VIEWPOINTS needs its own line here.
    SceneManager::RegisterScene(VIEWPOINTS[0].scene, BuildViewpoint<0>);
    SceneManager::RegisterScene(VIEWPOINTS[1].scene, BuildViewpoint<1>);
    SceneManager::RegisterScene(VIEWPOINTS[2].scene, BuildViewpoint<2>);
    SceneManager::RegisterScene(VIEWPOINTS[3].scene, BuildViewpoint<3>);
    SceneManager::RegisterScene("TopRatedRoomsPreview", BuildTopRatedPreview);
}

}  // namespace game
