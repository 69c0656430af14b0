// The parkour tower, its steps and its timer labels.
#include "game/scenes/parkour_builder.h"

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/attractions/parkour_sprial_system.h"
#include "game/attractions/super_cube_manager.h"
#include "game/scenes/architecture.h"
#include "game/scenes/exit_room_builder.h"
#include "game/settings/font_localizer.h"

namespace game {

using namespace engine;

namespace {

constexpr float TOWER_HALF = 3.9f;     // inside the top's area of +-4
constexpr float TOWER_HEIGHT = 40.5f;  // its top stands more than 40 above the base
constexpr float SIGN_SCALE = 0.01f;
constexpr Vector2 SIGN_SIZE{300, 110};

TextLabel* WorldTimer(Transform& parent) {
    Canvas* canvas = UIFactory::CreateWorldCanvas("Timer Sign", SIGN_SIZE, SIGN_SCALE);
    canvas->worldRasterScale = 2;
    Transform* ct = canvas->transform();
    ct->SetParent(&parent, false);
    // On the tower's face where the climb starts, a little above eye height.
    ct->SetLocalPosition({0, 2.6f, -(TOWER_HALF + 0.02f)});
    ct->SetLocalRotation(Quaternion::Identity());
    ct->SetLocalScale({SIGN_SCALE, SIGN_SCALE, SIGN_SCALE});
    // A dark plate: the timer's own colours are white and green.
    Image* plate = UIFactory::CreatePanel(ct, "Plate", {0.5f, 0.5f}, {0, 0}, SIGN_SIZE, UIStyle::INK);
    TextLabel* text = UIFactory::CreateText(plate->transform(), "Time", "", {0.5f, 0.5f}, {0, 0},
                                            SIGN_SIZE - Vector2{24, 16}, 72, TextAlignment::MiddleCenter);
    text->color = Color::White();
    return text;
}

TextLabel* ScreenTimer(Transform& parent) {
    Canvas* canvas = UIFactory::CreateScreenCanvas("Parkour Timer", 5);
    canvas->transform()->SetParent(&parent, false);
    TextLabel* text = UIFactory::CreateText(canvas->transform(), "Time", "", {0.5f, 1}, {0, -96}, {480, 112}, 88,
                                            TextAlignment::MiddleCenter);
    text->color = Color::White();
    // White (and green) over the paper-white museum: an ink outline keeps it readable.
    text->gameObject()->AddComponent<FontLocalizer>(text, FontOutlineType::BlackOutline);
    return text;
}

}  // namespace

ParkourSprialSystem* BuildParkourClimb(Transform& parkourRoomRoot) {
    GameObject* root = GameObject::Create("Parkour Spiral", &parkourRoomRoot);
    root->SetActive(false);
    Transform* base = root->transform();
    ArchBlock(*base, "Tower", {0, TOWER_HEIGHT / 2, 0}, {2 * TOWER_HALF, TOWER_HEIGHT, 2 * TOWER_HALF});

    // The step block: a unit outlined cube that takes a material made for its size.
    GameObject* cube = GameObject::Create("Step", base);
    cube->SetActive(false);
    cube->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    cube->AddComponent<MeshRenderer>()->SetSharedMaterial(ArchMaterial({1, 1, 1}));
    cube->AddComponent<BoxCollider>();
    cube->AddComponent<SuperCubeManager>();

    auto* spiral = root->AddComponent<ParkourSprialSystem>();
    spiral->parentT = Ref<Transform>(base);
    spiral->cubeTemplate = Ref<GameObject>(cube);
    spiral->timerText = Ref<TextLabel>(WorldTimer(*base));
    spiral->timerTextCanvas = Ref<TextLabel>(ScreenTimer(*base));

    Transform* top = GameObject::Create("Tower Top", base)->transform();
    top->SetLocalPosition({0, TOWER_HEIGHT, 0});
    BuildExitRoom(*top, 2 * TOWER_HALF);
    root->SetActive(true);
    return spiral;
}

}  // namespace game
