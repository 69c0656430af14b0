// Builds "MainScene" and "TopRatedScene" from the museum's pieces: the architecture hands
// over anchors (where the easel, the portals, the signs and the canvases go), and this
// file puts the working parts on them and connects them to the player.
#include "game/scenes/main_scene.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/frame/scenes.h"
#include "game/gallery/art_manager.h"
#include "game/gallery/deactivate_if_theme_missing.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/hard_coded_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/gallery/portal.h"
#include "game/gallery/top_rated_manager.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_ui.h"
#include "game/player/player.h"
#include "game/scenes/architecture.h"
#include "game/scenes/attractions_preview.h"
#include "game/scenes/characters_builder.h"
#include "game/scenes/dialogue_builder.h"
#include "game/scenes/dialogue_panel_builder.h"
#include "game/scenes/dialogue_preview.h"
#include "game/scenes/easel_station.h"
#include "game/scenes/endless_gallery.h"
#include "game/scenes/exit_room_builder.h"
#include "game/scenes/ghost_avatar.h"
#include "game/scenes/horse_builder.h"
#include "game/scenes/intro_elevator_builder.h"
#include "game/scenes/kiosk_builder.h"
#include "game/scenes/light_diamond_builder.h"
#include "game/scenes/paint_gun_builder.h"
#include "game/scenes/painting_mode.h"
#include "game/scenes/parkour_builder.h"
#include "game/scenes/portal_builder.h"
#include "game/scenes/rating_rig.h"
#include "game/scenes/rooms/corridor_rooms.h"
#include "game/scenes/rooms/entrance_area.h"
#include "game/scenes/rooms/rooms_preview.h"
#include "game/scenes/rooms/top_rated_rooms.h"
#include "game/scenes/scene_player.h"
#include "game/scenes/special_galleries.h"
#include "game/scenes/theme_sign_builder.h"

namespace game {

namespace {

using namespace engine;

// Anchors point into the room they stand in; portals and wall-hung things face the
// other way (their +z goes through the doorway or into the wall).
Quaternion Facing(const Transform& anchor) {
    return anchor.rotation() * Quaternion::AngleAxis(180, Vector3::Up());
}

PortalPose PoseOn(const Transform& anchor) { return PortalPose{anchor.position(), Facing(anchor)}; }

float YawOf(const Transform& anchor) {
    const Vector3 f = anchor.forward();
    return Quaternion::LookRotation(Vector3{f.x, 0, f.z}).EulerAngles().y;
}

std::vector<Ref<Transform>> Refs(const std::vector<Transform*>& transforms) {
    std::vector<Ref<Transform>> out;
    for (Transform* t : transforms) out.emplace_back(t);
    return out;
}

SpecialRoom ToSpecial(const MountedRoom& room) { return SpecialRoom{Ref<Transform>(room.root), Refs(room.mounts), {}}; }

void BuildThemeState(Scene scene) {
    GameObject::Create("Weekly Themes", scene)->AddComponent<WeeklyThemeManager>();
}

ScenePlayer BuildPlayerAt(Scene scene, const Transform& start) {
    ScenePlayer made = BuildScenePlayer(scene, start.position(), YawOf(start));
    if (made.player) BuildSettingsScreen(*made.player);
    return made;
}

// The entrance hall's portals and theme sign on their anchors.
void BuildEntrancePortals(Scene scene, const EntranceArea& hall) {
    const TopRatedTimePeriod periods[] = {TopRatedTimePeriod::AllTime, TopRatedTimePeriod::Year,
                                          TopRatedTimePeriod::Month, TopRatedTimePeriod::Week};
    for (size_t i = 0; i < hall.topRatedPortals.size(); ++i)
        if (hall.topRatedPortals[i]) BuildTopRatedPortal(scene, PoseOn(*hall.topRatedPortals[i]), periods[i]);
    const ExternalLink links[] = {ExternalLink::Discord, ExternalLink::Duskhold};
    for (size_t i = 0; i < hall.linkPortals.size(); ++i)
        if (hall.linkPortals[i]) BuildLinkPortal(scene, PoseOn(*hall.linkPortals[i]), links[i]);
    if (hall.weeklyThemePortal) {
        WeeklyThemePortal* portal = BuildWeeklyThemePortal(scene, PoseOn(*hall.weeklyThemePortal));
        // Only while a theme runs this week is there a gallery of the week to enter.
        portal->gameObject()->AddComponent<DeactivateIfThemeMissing>();
    }
    if (hall.weeklyThemeSign)
        BuildWeeklyThemeSign(scene, hall.weeklyThemeSign->position(), Facing(*hall.weeklyThemeSign));
}

// A fixed canvas on a wall mount: the next of the fixed step-one paintings, framed, for
// whoever passes to complete.
void BuildFixedCanvas(Transform& mount) {
    GameObject* go = GameObject::Create("Fixed Canvas", &mount);
    go->transform()->SetLocalRotation(Quaternion::AngleAxis(180, Vector3::Up()));
    go->SetActive(false);  // its first frame runs once it is whole
    auto* canvas = go->AddComponent<HardCodedPaintingCanvas>();
    PaintingCanvasTemplate::BuildSurface(*go->transform(), *canvas);
    const float framed = PaintingCanvasTemplate::SIZE + 2 * PaintingCanvasTemplate::FRAME_BORDER;
    ArchBlock(*go->transform(), "Frame", {0, 0, 0.03f}, {framed, framed, 0.04f});
    go->SetActive(true);
}

// The east wing: the hall of fame in the hub and the three corridors off it.
void BuildEastWingGalleries(Scene scene, const EastWing& wing) {
    BuildHallOfFame(scene, Refs(wing.hallOfFameMounts));
    BuildMyPaintingsCorridor(scene, ToSpecial(wing.myPaintingsFirstRoom), ToSpecial(BuildMyPaintingsRoomTemplate()));
    BuildLikedPaintingsCorridor(scene, ToSpecial(wing.likedFirstRoom), ToSpecial(BuildLikedRoomTemplate()));
    if (wing.gotwFirstRoom.root) {
        PastThemePortal* portalTemplate = BuildPastThemePortal(scene, PortalPose{}, "");
        BuildGalleriesOfTheWeekCorridor(scene, *wing.gotwFirstRoom.root, ToSpecial(BuildGotwRoomTemplate()),
                                        *portalTemplate);
    }
}

// Horses by the entrance and in the special room (with a spiral of paint on its floor), the parkour climb (with the exit room
// on its tower) in the parkour room, and the game-over screen.
void BuildMainSceneAttractions(Scene scene, const EntranceArea& hall, const EndlessGallery& gallery) {
    if (hall.root) BuildEntranceHorses(*hall.root);
    if (gallery.templates.special) {
        BuildSpecialRoomHorses(*gallery.templates.special->transform());
        BuildSplatSpiral(*gallery.templates.special->transform(), {0, 0.015f, 4});
    }
    if (gallery.templates.parkour) BuildParkourClimb(*gallery.templates.parkour->transform());
    BuildGameOverScreen(scene);
}

// The dialogue panel and the glue that runs the characters' scripts through it.
void BuildConversations(Scene scene) {
    DialoguePanel panel = BuildDialoguePanel(scene);
    DialogueBuilder::Build(scene, panel.dialogueUI, {panel.dialogueUI, panel.dialogueOptionUI});
}

void BuildMainScene(Scene scene) {
    BuildThemeState(scene);
    EntranceArea hall = BuildEntranceArea(scene);
    ScenePlayer made = BuildPlayerAt(scene, *hall.playerStart);
    // A first visit starts at the bottom of the lift under the start and rides up.
    if (hall.introLiftCar) BuildIntroElevator(*hall.introLiftCar, EntranceHall::INTRO_LIFT_DEPTH);
    BuildEntrancePortals(scene, hall);
    if (hall.easelStation) BuildEaselStation(scene, {hall.easelStation->position(), YawOf(*hall.easelStation) + 180});
    for (Transform* mount : hall.fixedCanvasMounts) BuildFixedCanvas(*mount);
    if (hall.kioskPlace) BuildLoginKiosk(*hall.kioskPlace);
    BuildGotWPreviewHallOfFame(scene, Refs(hall.hallOfFamePreviewMounts));
    BuildCharacters(scene, hall);
    BuildConversations(scene);
    BuildEastWingGalleries(scene, BuildEastWing(scene));
    if (made.player) {
        const EndlessGallery gallery = BuildEndlessGallery(scene, *made.player->t);
        BuildMainSceneAttractions(scene, hall, gallery);
        if (gallery.spawner) BuildLightDiamondSpawner(scene, *gallery.spawner);
    }
    DrawingSystem* drawing = PaintingMode::Build(scene, made.player);
    if (made.player) BuildPaintGun(scene, *made.player, drawing ? drawing->drawingUI.Get() : nullptr);
    BuildRatingRig(scene, made.player);
    BuildPresence(scene, made.player);
    BuildSceneFade(scene);
}

void BuildTopRatedScene(Scene scene) {
    BuildThemeState(scene);
    TopRatedArchitecture hall = BuildTopRatedArchitecture(scene);
    ScenePlayer made = BuildPlayerAt(scene, *hall.playerStart);
    if (hall.returnPortal) BuildTopRatedReturnPortal(scene, PoseOn(*hall.returnPortal));
    BuildTopRatedCharacters(scene, hall);
    BuildConversations(scene);
    if (made.player) BuildTopRatedRooms(scene, ToSpecial(BuildTopRatedRoomTemplate()), *made.player->t);
    if (made.player) BuildPaintGun(scene, *made.player);
    BuildRatingRig(scene, made.player);
    BuildPresence(scene, made.player);
    BuildSceneFade(scene);
}

}  // namespace

void RegisterMainScenes() {
    SceneManager::RegisterScene(ScenesExtensions::MAIN_SCENE_NAME, BuildMainScene);
    SceneManager::RegisterScene(ScenesExtensions::TOP_RATED_SCENE_NAME, BuildTopRatedScene);
    RegisterRoomsPreviewScenes();
    RegisterLightDiamondPreviewScene();
    RegisterDialoguePreviewScene();
    RegisterAttractionsPreviewScenes();
}

}  // namespace game
