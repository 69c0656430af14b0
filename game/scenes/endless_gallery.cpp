// The endless gallery's scene piece and the room showcase scenes.
#include "game/scenes/endless_gallery.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_style.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/settings_manager.h"

namespace game {

using namespace engine;

namespace {

constexpr const char* SHOWCASE_PREFIX = "GalleryRoom-";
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
    GameObject* eye = GameObject::Create("Showcase Camera", scene);
    eye->tag = "MainCamera";
    eye->transform()->SetPosition({-9.2f, 2.6f, -9.2f});
    eye->transform()->LookAt({0, 1.6f, 0});
    auto* cam = eye->AddComponent<Camera>();
    cam->fieldOfView = 75;
    cam->farClipPlane = 300;
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->skybox = DarkModeSettings::Instance().skyboxMaterial;
    cam->backgroundColor = UIStyle::PAPER;
    DarkModeSettings::Instance().SetDarkMode(SettingsManager::DarkModeEnabled());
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
}

}  // namespace game
