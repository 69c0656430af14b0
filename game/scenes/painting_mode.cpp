// Building the painting engine and the player's canvas step.
#include "game/scenes/painting_mode.h"

#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/hard_coded_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/painting/drawing_system.h"
#include "game/painting/paint_textures.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/settings/audio_manager.h"

namespace game {

namespace {

using namespace engine;

constexpr float START_DRAWING_INTENSITY = 0.5f;

void ReportActivity(const char* activity) {
    if (PlayerServices* services = PlayerServices::Current(); services && services->presence) services->presence(activity);
}

}  // namespace

DrawingSystem* PaintingMode::Build(Scene scene) {
    RegisterCanvasInteraction();

    GameObject* root = GameObject::Create("Drawing System", scene);
    // Wired while inactive, so the system's creation step sees its template and textures.
    root->SetActive(false);

    GameObject* dabGo = GameObject::Create("Brush Template", root->transform());
    dabGo->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
    auto* dabRenderer = dabGo->AddComponent<MeshRenderer>();
    dabRenderer->SetSharedMaterial(Material::Create("Sprites/Default"));
    auto* dab = dabGo->AddComponent<DrawingBrush>();
    dab->mainRenderer = Ref<Renderer>(dabRenderer);
    dabGo->SetActive(false);

    GameObject* lineGo = GameObject::Create("Line Brush", root->transform());
    auto* line = lineGo->AddComponent<LineRenderer>();
    lineGo->SetActive(false);

    GameObject* fillGo = GameObject::Create("Shape Fill Mesh", root->transform());
    auto* fillFilter = fillGo->AddComponent<MeshFilter>();
    fillFilter->mesh = Mesh::Create();
    auto* fillRenderer = fillGo->AddComponent<MeshRenderer>();
    fillRenderer->SetSharedMaterial(Material::Create("Custom/ShapeFillMask"));
    fillGo->SetActive(false);

    auto* drawing = root->AddComponent<DrawingSystem>();
    drawing->brush = Ref<DrawingBrush>(dab);
    drawing->lineBrush = Ref<LineRenderer>(line);
    drawing->fillMeshFilter = Ref<MeshFilter>(fillFilter);
    drawing->fillMeshRenderer = Ref<MeshRenderer>(fillRenderer);
    drawing->brushTextures = PaintTextures::DefaultBrushTextures();
    drawing->fillTextures = PaintTextures::DefaultFillPatterns();
    drawing->layerMask = LayerMask::GetMask(PaintingCanvasTemplate::CANVAS_LAYER);
    root->SetActive(true);
    return drawing;
}

void PaintingMode::RegisterCanvasInteraction() {
    Player::RegisterInteraction("canvas", Player::ORDER_CANVAS, [](Player& player, InteractableObject& io) {
        auto* canvas = dynamic_cast<PaintingCanvas*>(&io);
        return canvas && OpenCanvas(player, *canvas);
    });
}

bool PaintingMode::OpensPaintingMode(const PaintingCanvas& canvas) {
    if (canvas.IsEasel()) return true;
    // A fixed canvas is painted once: completed, it is no longer usable.
    if (dynamic_cast<const HardCodedPaintingCanvas*>(&canvas)) return canvas.Interactable();
    const PaintingStatus status = canvas.GetPaintingStatus();
    return status == PaintingStatus::Blank || status == PaintingStatus::NeedsFixing;
}

bool PaintingMode::OpenCanvas(Player& player, PaintingCanvas& canvas) {
    if (!OpensPaintingMode(canvas)) return false;
    DrawingSystem* drawing = FindObjectOfType<DrawingSystem>();
    if (!drawing) return false;
    Ref<DrawingSystem> drawingRef(drawing);
    Ref<Camera> camera = player.mainCamera;
    ReportActivity("painting");
    player.EnterMode(canvas, &canvas, [drawingRef, camera, &canvas](std::function<void()> exit) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayStartDrawingSound(START_DRAWING_INTENSITY);
        auto exitAction = [exit] {
            exit();
            ReportActivity("exploring");
        };
        if (DrawingSystem* d = drawingRef.Get()) d->EnterDrawingMode(&canvas, camera.Get(), exitAction);
    });
    return true;
}

}  // namespace game
