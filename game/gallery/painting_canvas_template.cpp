// The gallery canvas object, laid out in the canvas's local space: +z points into the
// wall, so the painting sits at z = 0, the frame just behind it and the signs, barrier and
// rank text in front.
#include "game/gallery/painting_canvas_template.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/localizer.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using namespace engine;

constexpr int CANVAS_PIXELS = 512;
constexpr Vector2 SIGN_SIZE{420, 90};
constexpr float SIGN_SCALE = 0.004f;
// The barrier: a rail this far in front of the painting and the height of a player, so
// the body is kept back while the painting stays in view.
constexpr float BARRIER_DISTANCE = 0.9f;
constexpr float BARRIER_HEIGHT = 2.0f;
constexpr float RAIL_DROP = 0.45f;

GameObject* Child(Transform& parent, const char* name, Vector3 localPosition) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPosition(localPosition);
    return go;
}

// The plaque under the frame: as wide as the frame, its names tall enough to read from
// two units away (about 9 cm at its full size).
constexpr Vector2 PLAQUE_SIZE{704, 80};
constexpr float PLAQUE_SCALE = 0.0025f;

// A line of world text in front of the canvas, `size` canvas units of `scale` world units.
TextLabel* WorldText(Transform& parent, const char* name, const std::string& text, Vector3 localPosition,
                     bool onPlate, Vector2 size = SIGN_SIZE, float scale = SIGN_SCALE, float fontSize = 48) {
    Canvas* sign = UIFactory::CreateWorldCanvas(name, size, scale);
    sign->worldRasterScale = 2;
    sign->transform()->SetParent(&parent, false);
    sign->transform()->SetLocalPosition(localPosition);
    sign->transform()->SetLocalRotation(Quaternion{});
    sign->transform()->SetLocalScale({scale, scale, scale});
    Transform* holder = sign->transform();
    if (onPlate) holder = UIFactory::CreatePanel(holder, "Plate", {0.5f, 0.5f}, {0, 0}, size, UIStyle::PAPER)->transform();
    TextLabel* label = UIFactory::CreateText(holder, "Text", text, {0.5f, 0.5f}, {0, 0}, size - Vector2{16, 8}, fontSize,
                                             TextAlignment::MiddleCenter);
    label->enableWordWrapping = false;
    return label;
}

// A sign on a plate, hidden until the status asks for it; returns the sign's object.
GameObject* Sign(Transform& parent, const char* name, const std::string& text, Vector3 localPosition) {
    TextLabel* label = WorldText(parent, name, text, localPosition, true);
    label->color = UIStyle::ACCENT_DARK;
    GameObject* sign = label->transform()->parent()->parent()->gameObject();
    sign->SetActive(false);
    return sign;
}

}  // namespace

Texture2DPtr PaintingCanvasTemplate::BlankTexture() {
    Texture2DPtr tex = Texture2D::Create(CANVAS_PIXELS, CANVAS_PIXELS);
    tex->Fill(Color32(255, 255, 255, 255));
    tex->Apply();
    return tex;
}

std::shared_ptr<Sprite> PaintingCanvasTemplate::SolidSprite(Color color) {
    Texture2DPtr tex = Texture2D::Create(4, 4);
    tex->Fill(Color32::FromColor(color));
    tex->Apply();
    return Sprite::Create(tex, Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 4);
}

SpriteRenderer* PaintingCanvasTemplate::BuildSurface(Transform& parent, PaintingCanvas& canvas) {
    GameObject* surface = Child(parent, "Canvas Surface", {});
    surface->transform()->SetLocalScale({SIZE, SIZE, 1});
    const int layer = LayerMask::NameToLayer(CANVAS_LAYER);
    if (layer >= 0) surface->layer = layer;
    auto* sr = surface->AddComponent<SpriteRenderer>();
    auto* collider = surface->AddComponent<BoxCollider>();
    collider->SetSize({1, 1, 0.02f});
    collider->SetCenter({0, 0, 0.01f});  // the front face is the painting itself
    canvas.canvasT = Ref<Transform>(surface->transform());
    canvas.canvasSpriteRenderer = Ref<SpriteRenderer>(sr);
    return sr;
}

GalleryPaintingCanvas* PaintingCanvasTemplate::Build(Transform& mount, const std::string& name) {
    GameObject* root = Child(mount, name.c_str(), {});
    // Wired while inactive, so the canvas's creation step sees its surface.
    root->SetActive(false);
    auto* canvas = root->AddComponent<GalleryPaintingCanvas>();

    SpriteRenderer* sr = BuildSurface(*root->transform(), *canvas);

    GameObject* frame = Child(*root->transform(), "Frame", {0, 0, 0.015f});
    const float frameSize = SIZE + 2 * FRAME_BORDER;
    frame->transform()->SetLocalScale({frameSize, frameSize, 1});
    canvas->frameRenderer = Ref<SpriteRenderer>(frame->AddComponent<SpriteRenderer>());
    // Frames are never painted: every canvas shows the same four, so a wall of paintings
    // samples a few textures fewer per canvas and more of them share a draw.
    static const std::shared_ptr<Sprite> blankFrame = SolidSprite(UIStyle::ACCENT);
    static const std::shared_ptr<Sprite> needsFixingFrame = SolidSprite(UIStyle::ACCENT_DARK);
    static const std::shared_ptr<Sprite> completeFrame = SolidSprite(UIStyle::INK);
    static const std::shared_ptr<Sprite> hallOfFameFrame = SolidSprite(Color(0.72f, 0.56f, 0.20f, 1));
    canvas->blankFrame = blankFrame;
    canvas->needsFixingFrame = needsFixingFrame;
    canvas->completeFrame = completeFrame;
    canvas->hallOfFameFrame = hallOfFameFrame;

    const float above = SIZE / 2 + FRAME_BORDER + 0.25f;
    canvas->paintMeSign =
        Ref<GameObject>(Sign(*root->transform(), "Paint Me Sign", Localizer::GetText("paint_me"), {0, above, -0.02f}));
    canvas->fixThisSign =
        Ref<GameObject>(Sign(*root->transform(), "Fix This Sign", Localizer::GetText("fix_this"), {0, above, -0.02f}));
    // The rank number stands on its own above the painting, where the signs of paintings
    // that have no rank would be; the set-up shows or hides the text itself.
    TextLabel* rank = WorldText(*root->transform(), "Index Text", "", {0, above, -0.02f}, false, SIGN_SIZE, SIGN_SCALE, 80);
    rank->color = UIStyle::INK;
    // It stands on the wall itself, not on a plate: ink on paper, paper on ink.
    DarkModeTheme::Follow(rank->transform()->parent());
    rank->gameObject()->SetActive(false);
    canvas->indexText = Ref<TextLabel>(rank);

    // The plaque naming the painters, hidden until the painting's image is in. Plain
    // text: a name is shown as typed, never read as markup.
    const float below = SIZE / 2 + FRAME_BORDER + 0.04f + PLAQUE_SIZE.y * PLAQUE_SCALE / 2;
    TextLabel* names =
        WorldText(*root->transform(), "Plaque", "", {0, -below, -0.01f}, true, PLAQUE_SIZE, PLAQUE_SCALE, GalleryPaintingCanvas::PLAQUE_FONT_SIZE);
    names->richText = false;
    names->color = UIStyle::INK;
    canvas->plaqueText = Ref<TextLabel>(names);
    canvas->plaque = Ref<GameObject>(names->transform()->parent()->parent()->gameObject());
    canvas->plaque->SetActive(false);

    GameObject* barrier = Child(*root->transform(), "Barrier", {0, -SIZE / 2, -BARRIER_DISTANCE});
    // The rail runs low, under the line from a standing player's eye to the plaque.
    GameObject* rail = Child(*barrier->transform(), "Rail", {0, -RAIL_DROP, 0});
    const Vector3 railSize{frameSize + 0.3f, 0.05f, 0.05f};
    rail->transform()->SetLocalScale(railSize);
    rail->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    // Every rail has the same size and colours, so all share one material (one state
    // change for the lot when drawing); it lives as long as some rail uses it.
    static std::weak_ptr<Material> sharedRailMaterial;
    std::shared_ptr<Material> railMaterial = sharedRailMaterial.lock();
    if (!railMaterial) {
        railMaterial = Material::Create("Custom/SimpleOutline");
        railMaterial->SetColor("_Color", UIStyle::INK);
        railMaterial->SetColor("_Outline_Color", Color::Black());
        railMaterial->SetVector("_WorldScale", Vector4(railSize, 1));
        // An ink rail on a paper floor; in dark mode the floor is ink and the rail paper.
        DarkModeSettings::Instance().AddMaterial(
            {railMaterial, UIStyle::INK, Color::Black(), UIStyle::PAPER, Color::White()});
        sharedRailMaterial = railMaterial;
    }
    rail->AddComponent<MeshRenderer>()->SetSharedMaterial(railMaterial);
    auto* blocker = barrier->AddComponent<BoxCollider>();
    blocker->SetSize({frameSize + 0.3f, BARRIER_HEIGHT, 0.1f});
    canvas->barrier = Ref<GameObject>(barrier);

    canvas->reportDissolveMaterial = Material::Create("Custom/ReportDissolve");
    auto* cull = root->AddComponent<CullWhenFarFromPlayer>();
    cull->mainT = Ref<Transform>(root->transform());
    cull->SetEnabled(false);
    canvas->cullWhenFarFromPlayer = Ref<CullWhenFarFromPlayer>(cull);

    // Shown, not made the painting: a blank canvas has no painting of its own yet.
    sr->sprite = PaintingCanvas::Get512SpriteForTex(BlankTexture());
    canvas->RefreshForPaintingStatus();
    root->SetActive(true);
    return canvas;
}

}  // namespace game
