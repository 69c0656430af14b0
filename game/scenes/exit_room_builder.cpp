// The exit room's dome and the game-over overlay.
#include "game/scenes/exit_room_builder.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"
#include "game/attractions/game_over_ui.h"
#include "game/attractions/the_exit_manager.h"
#include "game/scenes/architecture.h"
#include "game/settings/localizer.h"
#include "game/settings/sound_library.h"
#include "game/settings/text_field_localizer.h"

namespace game {

using namespace engine;

namespace {

// Passed on to TheExitManager as `lightCount`; the builder itself makes only the one template
// light.
constexpr int LIGHT_COUNT = 64;
constexpr float RIM_HEIGHT = 3.2f, CROWN_HEIGHT = 6.5f;  // above the floor
constexpr float POST_HEIGHT = 7;
constexpr Vector3 LIGHT_SIZE{0.32f, 0.32f, 0.6f};

// Builds the one light that TheExitManager gets as its `lightTemplate`. It is switched off before
// any component is added and stays off when the room is activated, so the pattern itself does not
// show among the lights.
ClubLight* LightTemplate(Transform& parent) {
    GameObject* go = GameObject::Create("Club Light", &parent);
    go->SetActive(false);
    go->transform()->SetLocalScale(LIGHT_SIZE);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    auto* r = go->AddComponent<MeshRenderer>();
    auto m = Material::Create("Custom/SimpleOutline");
    m->SetFloat("_Outline_Width", 0.03f);
    m->SetColor("_Color", Color::White());
    m->SetColor("_Outline_Color", Color::Black());
    // Must match the local scale set above: both come from LIGHT_SIZE, so change the size there
    // and not in one place only.
    m->SetVector("_WorldScale", Vector4(LIGHT_SIZE, 1));
    r->SetSharedMaterial(m);
    auto* light = go->AddComponent<ClubLight>();
    light->mainT = Ref<Transform>(go->transform());
    light->mainRenderer = Ref<Renderer>(r);
    return light;
}

}  // namespace

// Builds the room as a child of `floorCentre`, so every position below is local to the roof's
// centre. `width` has to exceed 0.8, or the 0.4 insets of the two dome corners would cross over.
TheExitManager* BuildExitRoom(Transform& floorCentre, float width) {
    GameObject* root = GameObject::Create("Exit Room", &floorCentre);
    // Kept inactive until the end, so the room never becomes active while the manager's references
    // are still unset.
    root->SetActive(false);
    Transform* t = root->transform();
    const float half = width / 2;
    // Corner posts carry a thin roof frame the lights hang under.
    for (float x : {-half + 0.15f, half - 0.15f})
        for (float z : {-half + 0.15f, half - 0.15f})
            ArchBlock(*t, "Post", {x, POST_HEIGHT / 2, z}, {0.3f, POST_HEIGHT, 0.3f});
    // Each pass lays one beam along x and one along z, centred over the posts. At 0.3 thick their
    // undersides sit at 6.85, which clears CROWN_HEIGHT by 0.35.
    for (float s : {-1.0f, 1.0f}) {
        ArchBlock(*t, "Beam", {0, POST_HEIGHT, s * (half - 0.15f)}, {width, 0.3f, 0.3f});
        ArchBlock(*t, "Beam", {s * (half - 0.15f), POST_HEIGHT, 0}, {0.3f, 0.3f, width});
    }
    // A low parapet on three sides; the side the spiral arrives on stays open.
    ArchBlock(*t, "Parapet", {0, 0.4f, half - 0.1f}, {width, 0.8f, 0.2f});
    // With the wall at +z above, these two leave -z as the open side.
    ArchBlock(*t, "Parapet", {half - 0.1f, 0.4f, 0}, {0.2f, 0.8f, width});
    ArchBlock(*t, "Parapet", {-half + 0.1f, 0.4f, 0}, {0.2f, 0.8f, width});

    // The container starts with just the two corner markers; the template hangs under the room's
    // root instead.
    Transform* container = GameObject::Create("Lights", t)->transform();
    Transform* low = GameObject::Create("Dome Rim", container)->transform();
    // Low and high are opposite corners of a box: a width of 10 gives (-4.6, 3.2, -4.6) and (4.6,
    // 6.5, 4.6).
    low->SetLocalPosition({-half + 0.4f, RIM_HEIGHT, -half + 0.4f});
    Transform* high = GameObject::Create("Dome Crown", container)->transform();
    high->SetLocalPosition({half - 0.4f, CROWN_HEIGHT, half - 0.4f});

    auto* music = root->AddComponent<AudioSource>();
    music->clip = SoundLibrary::Clip("exit_room_124bpm");
    music->loop = true;
    music->spatialBlend = 1;
    music->minDistance = 6;
    music->maxDistance = 60;

    auto* exit = root->AddComponent<TheExitManager>();
    exit->lightTemplate = Ref<ClubLight>(LightTemplate(*t));
    exit->spawnLowT = Ref<Transform>(low);
    exit->spawnHighT = Ref<Transform>(high);
    exit->lightContainer = Ref<Transform>(container);
    exit->lightCount = LIGHT_COUNT;
    exit->musicSource = Ref<AudioSource>(music);
    root->SetActive(true);
    return exit;
}

GameOverUI* BuildGameOverScreen(Scene scene) {
    (void)scene;  // the screen canvas goes into the scene being built
    Canvas* canvas = UIFactory::CreateScreenCanvas("Game Over", 100);
    GameObject* root = canvas->gameObject();
    GameObject* bgGo = GameObject::Create("Background", canvas->transform());
    auto* bgRect = bgGo->AddComponent<RectTransform>();
    bgRect->Stretch();
    auto* bg = bgGo->AddComponent<Image>();
    // Background and title both start with zero alpha, so activating the background alone still
    // shows nothing.
    bg->color = Color{0, 0, 0, 0};
    TextLabel* title = UIFactory::CreateText(bgGo->transform(), "Title", Localizer::GetText("game_over"), {0.5f, 0.5f},
                                             {0, 0}, {1600, 240}, 144, TextAlignment::MiddleCenter);
    title->color = Color{0, 0, 0, 0};
    // Uses the same key as the text above, so the two must change together.
    title->gameObject()->AddComponent<TextFieldLocalizer>(title, "game_over");
    // Hides the title too, as its child. The root stays active because it carries GameOverUI.
    bgGo->SetActive(false);
    auto* screen = root->AddComponent<GameOverUI>();
    screen->bgImage = Ref<Image>(bg);
    screen->gameOverText = Ref<TextLabel>(title);
    return screen;
}

}  // namespace game
