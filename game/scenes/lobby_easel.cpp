// The easel: two legs leaning back, a tray the canvas rests on and a back leg, all in the
// easel's local space (+z behind the canvas), then the canvas on its mount.
#include "game/scenes/lobby_easel.h"

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using namespace engine;

const Color WOOD{0.62f, 0.45f, 0.29f, 1};

GameObject* Part(Transform& parent, const char* name, Vector3 localPosition, Vector3 size, Quaternion rotation = {}) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPositionAndRotation(localPosition, rotation);
    go->transform()->SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    auto m = Material::Create("Custom/SimpleOutline");
    m->SetFloat("_Outline_Width", 0.008f);  // thin parts: a wide outline would ink them whole
    m->SetColor("_Color", WOOD);
    m->SetColor("_Outline_Color", Color::Black());
    m->SetVector("_WorldScale", Vector4(size, 1));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    return go;
}

}  // namespace

GalleryPaintingCanvas* BuildLobbyEasel(Scene scene) {
    GameObject* easel = GameObject::Create("Easel", scene);
    easel->transform()->SetPositionAndRotation(LOBBY_EASEL_POSITION, Quaternion::AngleAxis(LOBBY_EASEL_YAW, Vector3::Up()));
    Transform& t = *easel->transform();
    const float half = PaintingCanvasTemplate::SIZE / 2;
    const float legHeight = LOBBY_EASEL_CANVAS_HEIGHT + half + 0.35f;
    const Quaternion lean = Quaternion::AngleAxis(8, Vector3::Right());  // tops lean back
    for (float x : {-(half - 0.1f), half - 0.1f})
        Part(t, "Leg", {x, legHeight / 2, 0.12f}, {0.06f, legHeight, 0.06f}, lean);
    Part(t, "Back Leg", {0, legHeight / 2 - 0.1f, 0.55f}, {0.05f, legHeight - 0.1f, 0.05f},
         Quaternion::AngleAxis(-14, Vector3::Right()));
    const float trayY = LOBBY_EASEL_CANVAS_HEIGHT - half - 0.04f;
    Part(t, "Tray", {0, trayY, 0.02f}, {PaintingCanvasTemplate::SIZE + 0.3f, 0.05f, 0.16f});
    // One block for the body to bump into, so the player cannot walk through the stand.
    auto* body = easel->AddComponent<BoxCollider>();
    body->SetCenter({0, legHeight / 2, 0.3f});
    body->SetSize({PaintingCanvasTemplate::SIZE, legHeight, 0.6f});

    GameObject* mount = GameObject::Create("Canvas Mount", &t);
    mount->transform()->SetLocalPosition({0, LOBBY_EASEL_CANVAS_HEIGHT, -0.03f});
    GalleryPaintingCanvas* canvas = PaintingCanvasTemplate::Build(*mount->transform(), "Easel Canvas");
    DarkModeTheme::Follow(mount->transform());  // its signs, shown or not
    canvas->SetupForData(nullptr, PaintingStatus::Blank, -1);
    return canvas;
}

}  // namespace game
