// Building the painting rig into a scene, and the player's canvas step.
#include "game/scenes/painting_mode.h"

#include "engine/core/game_object.h"
#include "game/gallery/hard_coded_painting_canvas.h"
#include "game/painting/drawing_system.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/scenes/painting_rig.h"
#include "game/settings/audio_manager.h"

namespace game {

namespace {

using namespace engine;

constexpr float START_DRAWING_INTENSITY = 0.5f;

void ReportActivity(const char* activity) {
    if (PlayerServices* services = PlayerServices::Current(); services && services->presence) services->presence(activity);
}

}  // namespace

DrawingSystem* PaintingMode::Build(Scene scene, Player* player) {
    RegisterCanvasInteraction();
    return BuildPaintingRig(scene, player).drawingSystem;
}

void PaintingMode::RegisterCanvasInteraction() {
    Player::RegisterInteraction("canvas", Player::ORDER_CANVAS, [](Player& player, InteractableObject& io) {
        auto* canvas = dynamic_cast<PaintingCanvas*>(&io);
        return canvas && OpenCanvas(player, *canvas);
    });
}

bool PaintingMode::OpensPaintingMode(const PaintingCanvas& canvas) {
    // Not while it cannot be used: a gallery canvas still rising, an easel on the move or
    // with its painting on the way to the server.
    if (!canvas.Interactable()) return false;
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
