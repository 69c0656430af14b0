// DrawingSystem's painting session: entering and leaving painting mode with the camera
// glide, the five ways out (submit, draft, clear easel, send to easel, cancel), and what
// the session asks of the zoom manager and the drawing panel. Depends on the stroke
// engine's state, the canvases, the zoom manager and the panel.
#include "game/painting/drawing_system.h"

namespace game {

void DrawingSystem::EnterDrawingMode(PaintingCanvas* paintingCanvas, engine::Camera* camera,
                                     std::function<void()> exitAction) {
    (void)paintingCanvas;
    (void)camera;
    (void)exitAction;
}

void DrawingSystem::MoveCameraInFrontOfCanvas() {}

void DrawingSystem::ReturnCameraToPlayer() {}

void DrawingSystem::CenterRenderCamera() {}

engine::Vector3 DrawingSystem::PosInFrontOfCanvas() const {
    PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return {};
    return canvas->canvasT->position() - canvas->canvasT->forward() * DISTANCE_FROM_CANVAS;
}

engine::Quaternion DrawingSystem::CanvasRotation() const {
    PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return engine::Quaternion::Identity();
    return engine::Quaternion::LookRotation(canvas->canvasT->forward(), canvas->canvasT->up());
}

void DrawingSystem::SubmitCurrentDrawing() {}

void DrawingSystem::SaveDraft() {}

void DrawingSystem::ClearEasel() {}

void DrawingSystem::SendToEasel(int easelSlot) { (void)easelSlot; }

void DrawingSystem::Cancel() {}

bool DrawingSystem::CurrentDrawingDifferentThanOriginal() const { return true; }

void DrawingSystem::RefreshFilterMode() {}

float DrawingSystem::BrushScreenDimension() const { return 0; }

bool DrawingSystem::ZoomWasPinching() const { return false; }

void DrawingSystem::SelectPaletteColor(engine::Color picked) { SetBrushColor(picked); }

void DrawingSystem::ConnectZoomManager() {}

}  // namespace game
