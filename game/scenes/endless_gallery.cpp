// The endless gallery's scene piece and the room showcase scenes.
#include "game/scenes/endless_gallery.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_style.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/gallery/room_culler.h"
#include "game/scenes/architecture.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/settings_manager.h"

namespace game {

using namespace engine;

namespace {

constexpr const char* SHOWCASE_PREFIX = "GalleryRoom-";
constexpr const char* WALK_SCENE = "GalleryRoom-Walk";

// Carries the showcase eye from the start cell into the gallery, one cell along -x every
// STEP seconds, so the rooms grow ahead of it and the view runs through their doors.
class ShowcaseWalker : public Clonable<ShowcaseWalker> {
public:
    static constexpr float STEP = 1.6f;
    static constexpr int CELLS = 3;
    void Update() override {
        elapsed += Time::deltaTime();
        const int cell = std::min(CELLS, static_cast<int>(elapsed / STEP));
        transform()->SetPosition({-GallerySpawner::CHUNK_SIZE * static_cast<float>(cell) + 9.0f, 1.7f, 2.0f});
    }
    float elapsed = 0;
};

Camera* ShowcaseCamera(Scene scene, Vector3 at, Vector3 lookAt) {
    GameObject* eye = GameObject::Create("Showcase Camera", scene);
    eye->tag = "MainCamera";
    eye->transform()->SetPosition(at);
    eye->transform()->LookAt(lookAt);
    auto* cam = eye->AddComponent<Camera>();
    cam->fieldOfView = 75;
    cam->farClipPlane = 300;
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->skybox = DarkModeSettings::Instance().skyboxMaterial;
    cam->backgroundColor = UIStyle::PAPER;
    DarkModeSettings::Instance().SetDarkMode(SettingsManager::DarkModeEnabled());
    return cam;
}
const char* const SHOWCASE_DESIGNS[] = {"PillaredHall", "PlinthWall", "Benches", "Partitions",
                                        "ThreeDoors",   "Special",    "Parkour"};

void BuildShowcase(Scene scene, size_t design) {
    GalleryRoomTemplates templates = BuildGalleryRoomTemplates(scene);
    std::vector<GalleryChunk*> all = templates.All();
    GalleryChunk* room = Object::Instantiate(*all[design]);
    room->gameObject()->SetActive(true);
    // Blank canvases where the art feed would hang paintings, turned to face the room.
    int i = 0;
    for (const auto& mount : room->paintingSpawnLocations) {
        GalleryPaintingCanvas* c = PaintingCanvasTemplate::Build(*mount, "Canvas " + std::to_string(i++));
        c->transform()->SetLocalRotation(Quaternion::AngleAxis(180, Vector3::Up()));
    }
    ShowcaseCamera(scene, {-9.2f, 2.6f, -9.2f}, {0, 1.6f, 0});
}

// The gallery growing around an eye that walks in from the start cell, with a plain floor
// standing in for the start area.
void BuildWalkShowcase(Scene scene) {
    ArchBlock(scene, "Start Floor", {0, -0.25f, 0}, {GallerySpawner::CHUNK_SIZE, 0.5f, GallerySpawner::CHUNK_SIZE});
    Camera* cam = ShowcaseCamera(scene, {9, 1.7f, 2}, {-40, 1.7f, 2});
    cam->gameObject()->AddComponent<ShowcaseWalker>();
    BuildEndlessGallery(scene, *cam->transform());
}

}  // namespace

EndlessGallery BuildEndlessGallery(Scene scene, Transform& playerT) {
    EndlessGallery g;
    g.templates = BuildGalleryRoomTemplates(scene);
    auto* s = GameObject::Create("Gallery Spawner", scene)->AddComponent<GallerySpawner>();
    for (GalleryChunk* c : g.templates.ordinary) s->galleryChunkTemplates.emplace_back(c);
    s->threeDoorChunkTemplate = Ref<GalleryChunk>(g.templates.threeDoor);
    s->specialChunk = Ref<GalleryChunk>(g.templates.special);
    s->parkourChunk = Ref<GalleryChunk>(g.templates.parkour);
    s->player = Ref<Transform>(&playerT);
    // Rooms behind walls are not drawn.
    s->gameObject()->AddComponent<RoomCuller>()->spawner = Ref<GallerySpawner>(s);
    g.spawner = s;
    return g;
}

std::vector<std::string> GalleryRoomSceneNames() {
    std::vector<std::string> names;
    for (const char* d : SHOWCASE_DESIGNS) names.push_back(std::string(SHOWCASE_PREFIX) + d);
    return names;
}

void RegisterGalleryRoomScenes() {
    const std::vector<std::string> names = GalleryRoomSceneNames();
    for (size_t i = 0; i < names.size(); ++i)
        SceneManager::RegisterScene(names[i], [i](Scene scene) { BuildShowcase(scene, i); });
    SceneManager::RegisterScene(WALK_SCENE, BuildWalkShowcase);
}

}  // namespace game
