// The light diamonds' models and their spawner.
#include "game/scenes/light_diamond_builder.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/attractions/attraction_models.h"
#include "game/attractions/light_diamond.h"
#include "game/attractions/light_diamond_spawner.h"
#include "game/attractions/mini_diamond.h"
#include "game/attractions/paint_splat_generator.h"
#include "game/frame/bob_up_and_down.h"
#include "game/frame/rotator.h"
#include "game/gallery/gallery_spawner.h"
#include "game/player/player.h"
#include "game/scenes/endless_gallery.h"
#include "game/scenes/paint_gun_builder.h"
#include "game/scenes/scene_player.h"
#include "game/settings/sound_library.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;

constexpr float DIAMOND_RADIUS = 0.8f, DIAMOND_HEIGHT = 2.2f;
constexpr float MINI_RADIUS = 0.11f, MINI_HEIGHT = 0.3f;
constexpr float NORMAL_MOVE_DURATION = 14, FAST_MOVE_DURATION = 5;
// Warm light, brightest on the facets that face up.
const Color GLOW_LIGHT(1.0f, 0.97f, 0.82f, 1), GLOW_DARK(0.98f, 0.66f, 0.28f, 1);
const Color FAST_LIGHT(1.0f, 0.93f, 0.93f, 1), FAST_DARK(0.96f, 0.45f, 0.35f, 1);

// Light and shade come with the mesh, whose builder is given both colours; the material is unlit
// and gets no colour here. Each call creates its own material.
void AddModel(GameObject& go, engine::MeshPtr mesh) {
    go.AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
    go.AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Unlit/Texture"));
}

// Left inactive on purpose: this is a template, and whoever clones it has to switch the clone on.
MiniDiamond* BuildMiniDiamond(engine::Transform& parent, Color light, Color dark) {
    GameObject* go = GameObject::Create("Mini Diamond", &parent);
    go->SetActive(false);
    AddModel(*go, AttractionModels::Diamond(MINI_RADIUS, MINI_HEIGHT, light, dark));
    auto* spin = go->AddComponent<Rotator>();
    spin->mainTransform = Ref<engine::Transform>(go->transform());
    spin->rotation = {40, 160, 0};
    auto* mini = go->AddComponent<MiniDiamond>();
    mini->mainT = Ref<engine::Transform>(go->transform());
    return mini;
}

// Builds an inactive template with its references filled in. The normal and fast kinds differ only
// in name, colours and moveDuration; a clone must be activated before it shows or moves.
LightDiamond* BuildDiamond(engine::Scene scene, const char* name, Color light, Color dark, float moveDuration) {
    GameObject* go = GameObject::Create(name, scene);
    go->SetActive(false);
    go->tag = "Shootable";
    go->layer = engine::LayerMask::NameToLayer("Shootable");
    AddModel(*go, AttractionModels::Diamond(DIAMOND_RADIUS, DIAMOND_HEIGHT, light, dark));
    auto* collider = go->AddComponent<engine::SphereCollider>();
    // The sphere matches the model's girth, not its height: it is 1.6 across while the diamond is
    // 2.2 tall, so the pointed ends are not fully covered.
    collider->SetRadius(DIAMOND_RADIUS);
    // As a trigger it reports overlaps but does not block the player or other bodies.
    collider->SetTrigger(true);
    auto* bob = go->AddComponent<BobUpAndDown>();
    bob->amplitude = 0.35f;
    bob->frequency = 0.3f;
    auto* spin = go->AddComponent<Rotator>();
    spin->mainTransform = Ref<engine::Transform>(go->transform());
    spin->rotation = {0, 25, 0};
    auto* shatter = go->AddComponent<engine::AudioSource>();
    shatter->clip = SoundLibrary::Clip("diamond_shatter");
    shatter->spatialBlend = 1;
    shatter->maxDistance = 150;

    auto* diamond = go->AddComponent<LightDiamond>();
    diamond->t = Ref<engine::Transform>(go->transform());
    diamond->bobUAD = Ref<BobUpAndDown>(bob);
    // The small diamonds' template lives beside the diamond's, not under it: a diamond's
    // clone carries its template reference, not a copy of the template.
    GameObject* holder = GameObject::Create(std::string(name) + " Parts", scene);
    // The holder keeps the parts out of the scene, and the mini diamond is inactive in its own
    // right too, so a clone placed under an active parent still starts switched off.
    holder->SetActive(false);
    diamond->miniDiamondTemplate = Ref<MiniDiamond>(BuildMiniDiamond(*holder->transform(), light, dark));
    diamond->shatterSound = Ref<engine::AudioSource>(shatter);
    diamond->shimmerClip = SoundLibrary::Clip("shimmer");
    diamond->moveDuration = moveDuration;
    return diamond;
}

// The player comes before the gallery and the paint gun because both are built from it. The
// spawner for diamonds is not used here; one normal diamond is placed by hand, 9 ahead along z and
// 2 up.
void BuildLightDiamondPreview(engine::Scene scene) {
    constexpr float AT_DISTANCE = 9;
    const engine::Vector3 start = GallerySpawner::IndexToPosition({-2, 0});
    // The rooms rise out of the floor as the gallery grows: the player stands on this
    // meanwhile, level with their floors.
    GameObject* ground = GameObject::Create("Preview Ground", scene);
    // The box is 1 high and centred half a unit down, so its top face lies exactly at the height
    // of `start`; the player is set down 0.05 above it.
    ground->transform()->SetPosition(start + engine::Vector3{0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({GallerySpawner::CHUNK_SIZE, 1, GallerySpawner::CHUNK_SIZE});
    ScenePlayer made = BuildScenePlayer(scene, start + engine::Vector3{0, 0.05f, 0}, 0);
    // The steps below dereference the player, so without one the scene ends with whatever has been
    // built so far.
    if (!made.player) return;
    GallerySpawner* gallery = BuildEndlessGallery(scene, *made.player->t).spawner;
    const LightDiamondTemplates templates = BuildLightDiamondTemplates(scene);
    LightDiamond* diamond =
        engine::Object::Instantiate(*templates.normal, start + engine::Vector3{0, 2.0f, AT_DISTANCE},
                                    engine::Quaternion::Identity(), static_cast<engine::Transform*>(nullptr));
    // The clone copies the template's inactive state and would stay unseen without this.
    diamond->gameObject()->SetActive(true);
    (void)gallery;
    // A spiral of paint on the floor beside the start, as the decoration scatters it.
    GameObject* beside = GameObject::Create("Spiral Place", scene);
    beside->transform()->SetPosition(start);
    BuildSplatSpiral(*beside->transform(), {-5, 0.015f, 3});
    BuildPaintGun(scene, *made.player);
    BuildSceneFade(scene);
}

}  // namespace

// The generator takes the new object's own transform as its centre, so moving or turning `parent`
// moves the centre as well. The settings are filled in straight after the component is added,
// before a frame can run.
void BuildSplatSpiral(engine::Transform& parent, engine::Vector3 localPos) {
    GameObject* spiral = GameObject::Create("Splat Spiral", &parent);
    spiral->transform()->SetLocalPosition(localPos);
    auto* splats = spiral->AddComponent<PaintSplatGenerator>();
    splats->spawnCenter = Ref<engine::Transform>(spiral->transform());
    splats->radiusMin = 0.4f;
    splats->radiusMax = 2.6f;
    splats->xyRatio = 0.8f;
    splats->splatCount = 36;
}

// Only the name and the build function are recorded; nothing is built until the scene is loaded.
// The function is local to this unit, so other code reaches the preview through this name.
void RegisterLightDiamondPreviewScene() {
    engine::SceneManager::RegisterScene("LightDiamondPreview", BuildLightDiamondPreview);
}

// Each call adds a new pair of templates to the scene, plus a parts holder for each, so call it
// once per scene and share the result.
LightDiamondTemplates BuildLightDiamondTemplates(engine::Scene scene) {
    LightDiamondTemplates t;
    t.normal = BuildDiamond(scene, "Light Diamond", GLOW_LIGHT, GLOW_DARK, NORMAL_MOVE_DURATION);
    t.fast = BuildDiamond(scene, "Fast Light Diamond", FAST_LIGHT, FAST_DARK, FAST_MOVE_DURATION);
    return t;
}

// Makes its own templates, so the caller need not build them first. The gallery must already
// exist. Unlike the templates, the spawner's object is active from the start, so its three
// references are set at once.
LightDiamondSpawner* BuildLightDiamondSpawner(engine::Scene scene, GallerySpawner& gallery) {
    const LightDiamondTemplates templates = BuildLightDiamondTemplates(scene);
    GameObject* go = GameObject::Create("Light Diamond Spawner", scene);
    auto* spawner = go->AddComponent<LightDiamondSpawner>();
    spawner->lightDiamond = Ref<LightDiamond>(templates.normal);
    spawner->fastLightDiamond = Ref<LightDiamond>(templates.fast);
    spawner->gallerySpawner = Ref<GallerySpawner>(&gallery);
    return spawner;
}

}  // namespace game
