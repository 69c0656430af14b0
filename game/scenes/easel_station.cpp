// The station in its own space: +z runs from the player's side to the easel, the shaft
// is centred on the origin below the floor, the lever stands at the right front corner.
#include "game/scenes/easel_station.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/gallery/easel_elevator.h"
#include "game/gallery/easel_lever.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/scenes/architecture.h"
#include "game/settings/elevator_sound.h"
#include "game/settings/sound_library.h"

namespace game {

namespace {

using namespace engine;

const Color WOOD{0.62f, 0.45f, 0.29f, 1};
constexpr float SHAFT_DEPTH = 9.4f;
constexpr float SHAFT_WALL = 0.2f;

// A coloured, outlined box that the body bumps into.
GameObject* Solid(Transform& parent, const char* name, Vector3 localPosition, Vector3 size, Color color,
                  Quaternion rotation = {}) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPositionAndRotation(localPosition, rotation);
    go->transform()->SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    auto m = Material::Create("Custom/SimpleOutline");
    m->SetFloat("_Outline_Width", 0.008f);  // thin parts: a wide outline would ink them whole
    m->SetColor("_Color", color);
    m->SetColor("_Outline_Color", Color::Black());
    m->SetVector("_WorldScale", Vector4(size, 1));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    go->AddComponent<BoxCollider>();
    return go;
}

void BuildShaft(Transform& root) {
    const float hx = EASEL_STATION_HOLE.x / 2, hz = EASEL_STATION_HOLE.y / 2;
    // The walls stop a hair under the floor, so their tops never fight with its surface.
    const float y = -SHAFT_DEPTH / 2 - 0.005f;
    ArchBlock(root, "Shaft Left", {-hx - SHAFT_WALL / 2, y, 0}, {SHAFT_WALL, SHAFT_DEPTH, EASEL_STATION_HOLE.y});
    ArchBlock(root, "Shaft Right", {hx + SHAFT_WALL / 2, y, 0}, {SHAFT_WALL, SHAFT_DEPTH, EASEL_STATION_HOLE.y});
    ArchBlock(root, "Shaft Front", {0, y, -hz - SHAFT_WALL / 2},
              {EASEL_STATION_HOLE.x + 2 * SHAFT_WALL, SHAFT_DEPTH, SHAFT_WALL});
    ArchBlock(root, "Shaft Back", {0, y, hz + SHAFT_WALL / 2},
              {EASEL_STATION_HOLE.x + 2 * SHAFT_WALL, SHAFT_DEPTH, SHAFT_WALL});
    ArchBlock(root, "Shaft Bottom", {0, -SHAFT_DEPTH - 0.1f, 0}, {EASEL_STATION_HOLE.x, 0.2f, EASEL_STATION_HOLE.y});
    // An unseen lid level with the floor: the player walks over the open shaft.
    GameObject* lid = GameObject::Create("Shaft Lid", &root);
    lid->transform()->SetLocalPosition({0, -0.05f, 0});
    lid->AddComponent<BoxCollider>()->SetSize({EASEL_STATION_HOLE.x, 0.1f, EASEL_STATION_HOLE.y});
}

// The black sheet lying across the opening, just under the floor.
SpriteRenderer* BuildBlackOverlay(Transform& root) {
    GameObject* go = GameObject::Create("Black Overlay", &root);
    go->transform()->SetLocalPositionAndRotation({0, -0.02f, 0}, Quaternion::AngleAxis(90, Vector3::Right()));
    go->transform()->SetLocalScale({EASEL_STATION_HOLE.x, EASEL_STATION_HOLE.y, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = PaintingCanvasTemplate::SolidSprite(Color::White());
    sr->color = Color(0, 0, 0, 1);
    return sr;
}

// The easel on the lift: legs leaning back, a tray and the canvas with its wooden frame.
EaselPaintingCanvas* BuildEasel(Transform& lift) {
    const float half = PaintingCanvasTemplate::SIZE / 2;
    const float height = EASEL_STATION_CANVAS_HEIGHT;
    const float legHeight = height + half + 0.35f;
    const Quaternion lean = Quaternion::AngleAxis(8, Vector3::Right());  // tops lean back
    for (float x : {-(half - 0.1f), half - 0.1f})
        Solid(lift, "Leg", {x, legHeight / 2, 0.12f}, {0.06f, legHeight, 0.06f}, WOOD, lean);
    Solid(lift, "Back Leg", {0, legHeight / 2 - 0.1f, 0.55f}, {0.05f, legHeight - 0.1f, 0.05f}, WOOD,
          Quaternion::AngleAxis(-14, Vector3::Right()));
    Solid(lift, "Tray", {0, height - half - 0.04f, 0.02f}, {PaintingCanvasTemplate::SIZE + 0.3f, 0.05f, 0.16f}, WOOD);

    GameObject* go = GameObject::Create("Easel Canvas", &lift);
    go->transform()->SetLocalPosition({0, height, -0.03f});
    auto* canvas = go->AddComponent<EaselPaintingCanvas>();
    GameObject* holder = GameObject::Create("Canvas Holder", go->transform());
    PaintingCanvasTemplate::BuildSurface(*holder->transform(), *canvas);
    GameObject* frame = GameObject::Create("Frame", holder->transform());
    frame->transform()->SetLocalPosition({0, 0, 0.015f});
    const float frameSize = PaintingCanvasTemplate::SIZE + 2 * PaintingCanvasTemplate::FRAME_BORDER;
    frame->transform()->SetLocalScale({frameSize, frameSize, 1});
    frame->AddComponent<SpriteRenderer>()->sprite = PaintingCanvasTemplate::SolidSprite(Color(0.43f, 0.31f, 0.2f, 1));
    canvas->canvasTransform = Ref<Transform>(holder->transform());
    return canvas;
}

EaselLever* BuildLever(Transform& root) {
    const float hx = EASEL_STATION_HOLE.x / 2, hz = EASEL_STATION_HOLE.y / 2;
    GameObject* go = GameObject::Create("Easel Lever", &root);
    go->transform()->SetLocalPosition({hx + SHAFT_WALL + 0.45f, 0, -hz + 0.2f});
    auto* lever = go->AddComponent<EaselLever>();
    ArchBlock(*go->transform(), "Lever Base", {0, 0.45f, 0}, {0.4f, 0.9f, 0.4f});
    GameObject* handle = GameObject::Create("Handle", go->transform());
    handle->transform()->SetLocalPosition({0, 0.9f, 0});
    // Paper and ink like the building, so it stands out in either mode.
    ArchBlock(*handle->transform(), "Stick", {0, 0.32f, 0}, {0.08f, 0.64f, 0.08f});
    Solid(*handle->transform(), "Knob", {0, 0.68f, 0}, {0.16f, 0.16f, 0.16f}, UIStyle::ACCENT);
    lever->handleT = Ref<Transform>(handle->transform());
    auto* sound = go->AddComponent<AudioSource>();
    sound->clip = SoundLibrary::Clip("lever");
    sound->spatialBlend = 1;
    lever->interactSoundSource = Ref<AudioSource>(sound);
    return lever;
}

EaselElevator* BuildElevator(Transform& root, Transform*& lift) {
    GameObject* go = GameObject::Create("Easel Elevator", &root);
    auto* elevator = go->AddComponent<EaselElevator>();
    GameObject* liftGo = GameObject::Create("Lift", go->transform());
    lift = liftGo->transform();
    elevator->upLocalPos = Vector3{};
    elevator->downLocalPos = Vector3{0, EASEL_STATION_DOWN_HEIGHT, 0};
    lift->SetLocalPosition(elevator->downLocalPos);  // down until the player first comes near
    elevator->mainTransform = Ref<Transform>(lift);
    elevator->moveTime = EASEL_STATION_MOVE_TIME;
    // Its top stays a hair under the floor around it, so the two never fight.
    ArchBlock(*lift, "Platform", {0, -0.11f, 0}, {EASEL_STATION_HOLE.x - 0.1f, 0.2f, EASEL_STATION_HOLE.y - 0.1f});

    auto* hum = go->AddComponent<AudioSource>();
    hum->clip = SoundLibrary::Clip("elevator_hum");
    hum->loop = true;
    hum->spatialBlend = 1;
    auto* sound = go->AddComponent<ElevatorSound>();
    sound->elevatorSound = Ref<AudioSource>(hum);
    elevator->elevatorSound = Ref<ElevatorSound>(sound);
    return elevator;
}

}  // namespace

EaselPaintingCanvas* BuildEaselStation(Scene scene, const EaselStationPose& pose) {
    EaselLever::RegisterInteraction();
    GameObject* root = GameObject::Create("Easel Station", scene);
    // Wired while inactive, so every creation step sees its parts and its place.
    root->SetActive(false);
    root->transform()->SetPositionAndRotation(pose.position, Quaternion::AngleAxis(pose.yaw, Vector3::Up()));
    Transform& t = *root->transform();
    BuildShaft(t);
    Transform* lift = nullptr;
    EaselElevator* elevator = BuildElevator(t, lift);
    elevator->blackRenderer = Ref<SpriteRenderer>(BuildBlackOverlay(t));
    EaselPaintingCanvas* canvas = BuildEasel(*lift);
    EaselLever* lever = BuildLever(t);
    canvas->easelElevator = Ref<EaselElevator>(elevator);
    canvas->easelLever = Ref<EaselLever>(lever);
    lever->easelPaintingCanvas = Ref<EaselPaintingCanvas>(canvas);
    lever->easelElevator = Ref<EaselElevator>(elevator);
    root->SetActive(true);
    return canvas;
}

}  // namespace game
