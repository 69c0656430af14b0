// The paint gun's picture, the grenade template and their connection to the player.
#include "game/scenes/paint_gun_builder.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "game/attractions/attraction_models.h"
#include "game/attractions/attractions_wiring.h"
#include "game/attractions/grenade.h"
#include "game/attractions/grenade_thrower.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/splat_manager.h"
#include "game/player/player.h"
#include "game/settings/sound_library.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;

// Assembles the player's two paint tools in code: an on-screen gun image with its smoke and colour
// dot, and a thrower on the player that holds an inactive grenade as its template. BuildPaintGun
// drives the rest: it connects the attractions to the player's controls when an engine is current,
// then builds the gun, then the thrower. The gun and grenade objects are switched off before their
// main components are added, and nothing here switches them on again. Gun and thrower share the
// player's mainCameraTransform, and the masks of gun and grenade both start from PaintShotMask.
constexpr int GUN_CANVAS_ORDER = 5;  // under the HUD's crosshair and prompt
constexpr float GRENADE_RADIUS = 0.16f;
constexpr float GRENADE_FUSE = 1.6f;
constexpr float SHOCKWAVE_INNER = 0.86f;

// The image is anchored at the parent's centre, so `position` is an offset from there and not from
// a corner. Callers holding corner-based coordinates must convert them first.
engine::Image* PictureOn(engine::Transform* parent, const char* name, Vector2 position, Vector2 size,
                         std::shared_ptr<engine::Texture2D> texture) {
    engine::RectTransform* rect = engine::UIFactory::CreateRect(parent, name, {0.5f, 0.5f}, position, size);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::Sprite::Create(std::move(texture));
    return image;
}

// The PaintGun component sits on the picture's own object, with the dot and the smoke as children,
// so switching that one object off hides all three together.
PaintGun* BuildGunPicture(Player& player, DrawingUI* drawingUI) {
    engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("Paint Gun Canvas", GUN_CANVAS_ORDER);
    const Vector2 size{static_cast<float>(AttractionModels::GUN_WIDTH),
                       static_cast<float>(AttractionModels::GUN_HEIGHT)};
    engine::Image* picture = PictureOn(canvas->transform(), "Paint Gun", PaintGun::UNEQUIPPED_POS, size,
                                       AttractionModels::PaintGunTexture());
    GameObject* go = picture->gameObject();
    // Wired while inactive: the gun starts put away.
    go->SetActive(false);
    // The model's points are measured from the picture's corner, while PictureOn wants offsets
    // from its centre. Subtracting half the size converts them: a point at exactly half the width
    // and height becomes {0, 0}.
    const Vector2 centre = size * 0.5f;
    engine::Image* dot = PictureOn(
        go->transform(), "Colour Dot", Vector2{AttractionModels::DOT_X, AttractionModels::DOT_Y} - centre,
        Vector2{AttractionModels::DOT_RADIUS, AttractionModels::DOT_RADIUS} * 2, AttractionModels::DotTexture());
    engine::Image* smoke = PictureOn(go->transform(), "Muzzle Smoke",
                                     Vector2{AttractionModels::MUZZLE_X, AttractionModels::MUZZLE_Y + 40} - centre,
                                     {170, 170}, AttractionModels::SmokeTexture());
    // The smoke needs its own switch, or it would show as soon as the gun's object is activated.
    smoke->gameObject()->SetActive(false);

    auto* gun = go->AddComponent<PaintGun>();
    gun->rectT = Ref<engine::RectTransform>(picture->rectTransform());
    gun->raycastT = player.mainCameraTransform;
    gun->smokeImage = Ref<engine::Image>(smoke);
    gun->colorIndicator = Ref<engine::Image>(dot);
    // The gun keeps the "Shootable" layer that the grenade's mask drops, so its shots can hit
    // things a burst ignores.
    gun->layerMask = PaintShotMask();
    gun->shootSound = SoundLibrary::Clip("gun_shoot");
    gun->equipSound = SoundLibrary::Clip("gun_equip");
    gun->unequipSound = SoundLibrary::Clip("gun_unequip");
    gun->drawingUI = Ref<DrawingUI>(drawingUI);
    // Registered at once, so the player's controls find it before it is first shown.
    PaintGun::instance = Ref<PaintGun>(gun);
    // Comes after drawingUI is assigned, because the colour families are taken from that panel
    // when there is one.
    gun->SetupKeyboardColorSelector();
    return gun;
}

// The result is a pattern for the thrower, not a grenade in play, so it is left inactive in the
// scene.
Grenade* BuildGrenadeTemplate(engine::Scene scene) {
    GameObject* go = GameObject::Create("Paint Grenade", scene);
    go->SetActive(false);
    // PaintShotMask leaves this layer out, so neither the gun's shots nor another grenade's rays
    // stop at a grenade.
    go->layer = engine::LayerMask::NameToLayer("Ignore Raycast");
    go->AddComponent<engine::MeshFilter>()->mesh = AttractionModels::Grenade(GRENADE_RADIUS, {0.97f, 0.55f, 0.16f, 1});
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Material::Create("Unlit/Texture"));
    auto* collider = go->AddComponent<engine::SphereCollider>();
    // Uses the same radius as the mesh, so the ball touches surfaces where it appears to. Change
    // both through GRENADE_RADIUS.
    collider->SetRadius(GRENADE_RADIUS);
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetMass(1);
    auto* sound = go->AddComponent<engine::AudioSource>();
    sound->clip = SoundLibrary::Clip("grenade_explode");
    sound->spatialBlend = 1;
    sound->maxDistance = 120;

    GameObject* wave = GameObject::Create("Shockwave", go->transform());
    wave->AddComponent<engine::MeshFilter>()->mesh = AttractionModels::Ring(SHOCKWAVE_INNER);
    auto* waveRenderer = wave->AddComponent<engine::MeshRenderer>();
    auto waveMaterial = engine::Material::Create("Unlit/Transparent");
    waveMaterial->SetColor(Grenade::SHOCKWAVE_START_COLOR);
    waveRenderer->SetSharedMaterial(waveMaterial);
    // The ring is a child with its own switch, so activating a grenade does not show the shockwave
    // with it.
    wave->SetActive(false);

    auto* grenade = go->AddComponent<Grenade>();
    grenade->mainT = Ref<engine::Transform>(go->transform());
    grenade->mainRigidbody = Ref<engine::Rigidbody>(body);
    grenade->mainRenderer = Ref<engine::Renderer>(renderer);
    grenade->mainCollider = Ref<engine::Collider>(collider);
    grenade->explodeTime = GRENADE_FUSE;
    grenade->explodeSound = Ref<engine::AudioSource>(sound);
    grenade->shockwaveT = Ref<engine::Transform>(wave->transform());
    grenade->shockwaveRenderer = Ref<engine::Renderer>(waveRenderer);
    // A burst paints the room, not the diamonds and horses in the air around it.
    grenade->layerMask = PaintShotMask() & ~engine::LayerMask::GetMask("Shootable");
    return grenade;
}

}  // namespace

// Collects the layers to skip and inverts them, so a newly added layer is hit by default until it
// is named here.
uint32_t PaintShotMask() {
    const uint32_t left = engine::LayerMask::GetMask("Player", SplatManager::SPLAT_LAYER_NAME, "UI", "Ignore Raycast");
    return engine::Physics::ALL_LAYERS & ~left;
}

// Meant to run once per player: another call would add a second GrenadeThrower and point
// PaintGun::instance at the newer gun. The returned pointers are borrowed, since the components
// belong to their game objects.
PaintGunRig BuildPaintGun(engine::Scene scene, Player& player, DrawingUI* drawingUI) {
    if (engine::Engine* eng = engine::Engine::Current()) ConnectAttractionsToPlayer(PlayerServices::Of(*eng));
    PaintGunRig rig;
    rig.gun = BuildGunPicture(player, drawingUI);
    auto* thrower = player.gameObject()->AddComponent<GrenadeThrower>();
    thrower->grenadeTemplate = Ref<Grenade>(BuildGrenadeTemplate(scene));
    thrower->mainT = player.mainCameraTransform;
    thrower->throwSound = SoundLibrary::Clip("grenade_throw");
    rig.thrower = thrower;
    return rig;
}

}  // namespace game
