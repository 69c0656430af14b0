// ZoomAndRotateManager: zoom steps, edge panning and roll of the painting view.
#include "game/painting/zoom_and_rotate_manager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/time.h"
#include "game/player/input_util.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

void ZoomAndRotateManager::Awake() {
    // Made here rather than copied, so that a clone's commands roll its own rig.
    rotateClockwiseInput = HoldRepeatInput(
        InputUtil::RotateCanvasClockwise, [this] { RotateCanvas(ROTATE_STEP_DEGREES); }, ROTATE_TIME_PER_INPUT);
    rotateCounterclockwiseInput = HoldRepeatInput(
        InputUtil::RotateCanvasCounterclockwise, [this] { RotateCanvas(-ROTATE_STEP_DEGREES); },
        ROTATE_TIME_PER_INPUT);
    // The handle is kept because OnDestroy needs it to remove this handler again.
    fovChangedHandler = AspectRatioEnforcer::FOVChanged.Add(engine::Ref<ZoomAndRotateManager>(this),
                                                            [this] { RefreshCameraFOV(); });
}

void ZoomAndRotateManager::OnDestroy() {
    if (fovChangedHandler) AspectRatioEnforcer::FOVChanged.Remove(fovChangedHandler);
    // 0 means no handler is registered, so a repeated call removes nothing.
    fovChangedHandler = 0;
}

bool ZoomAndRotateManager::WasPinching() const {
    return touchScreenPinchZoom && touchScreenPinchZoom->WasPinching();
}

bool ZoomAndRotateManager::ZoomInInput() const {
    return InputUtil::ZoomIn.WasPressed() || (InputUtil::ScrollWheelDown() && InputUtil::AltPressed()) ||
           (touchScreenPinchZoom && touchScreenPinchZoom->zoomInput == 1);
}

bool ZoomAndRotateManager::ZoomOutInput() const {
    return InputUtil::ZoomOut.WasPressed() || (InputUtil::ScrollWheelUp() && InputUtil::AltPressed()) ||
           (touchScreenPinchZoom && touchScreenPinchZoom->zoomInput == -1);
}

// Panning runs first, so a zoom in the same frame starts from the panned position. The result says
// whether zoom input was seen, not whether the level changed: at the highest level a zoom-in still
// returns true. When both inputs arrive together, zooming in wins.
bool ZoomAndRotateManager::ZoomUpdate() {
    ZoomMoveUpdate();
    if (ZoomInInput()) {
        SetZoomInt(zoomInt + 1);
        return true;
    }
    if (ZoomOutInput()) {
        SetZoomInt(zoomInt - 1);
        return true;
    }
    return false;
}

void ZoomAndRotateManager::RotateUpdate() {
    rotateClockwiseInput.Update();
    rotateCounterclockwiseInput.Update();
}

void ZoomAndRotateManager::SetZoomInt(int32_t value) {
    const int32_t oldLevel = zoomInt;
    // The clamp is what lets RefreshCameraFOV use the level directly as a table index.
    zoomInt = std::clamp(value, MIN_ZOOM, MAX_ZOOM);
    if (cameraZoomMoverT) {
        // At level 0 or below the mover goes back to the centre, which drops any panning done
        // while zoomed in.
        if (zoomInt <= 0) {
            cameraZoomMoverT->SetLocalPosition(Vector3{});
        } else if (zoomInt != oldLevel) {
            // Ask for the pointer only when the view may move: it costs a ray cast.
            if (auto onCanvas = PointerOnCanvas()) {
                cameraZoomMoverT->SetLocalPosition(
                    ZoomedMoverPosition(cameraZoomMoverT->localPosition(), oldLevel, zoomInt, onCanvas));
            }
        }
    }
    // Runs even when the clamp left the level as it was, so ZoomChanged is raised for every
    // request.
    RefreshCameraFOV();
}

// Moves the mover part of the way towards a target instead of jumping to it. Zooming in with the
// pointer at x = 0.25 gives a target of 0.5; from 0.1 with a share of 0.4 the mover lands on 0.26.
// An unchanged level or a missing pointer leaves the position alone.
Vector3 ZoomAndRotateManager::ZoomedMoverPosition(Vector3 moverPos, int32_t oldLevel, int32_t newLevel,
                                                  std::optional<Vector2> pointerOnCanvas) {
    if (newLevel <= 0) return Vector3{};
    if (newLevel == oldLevel || !pointerOnCanvas) return moverPos;
    Vector2 target;
    float share = 0;
    if (newLevel > oldLevel) {
        // The mover's ±1 is the canvas's edge, which is ±0.5 in canvas space.
        target = Vector2{pointerOnCanvas->x * 2, pointerOnCanvas->y * 2};
        share = ZOOM_FRACTIONS[static_cast<size_t>(newLevel)];
    } else {
        // The new level is at least 1 here, so the index cannot fall below 0.
        share = ZOOM_FRACTIONS[static_cast<size_t>(newLevel - 1)];
    }
    // A share above 1 would carry the mover past its target.
    share = std::clamp(share, 0.0f, 1.0f);
    return Vector3{moverPos.x + (target.x - moverPos.x) * share, moverPos.y + (target.y - moverPos.y) * share, 0};
}

// Also called when the aspect ratio's adjustment changes, so ZoomChanged can be raised with the
// level unchanged. The event is raised without a camera too.
void ZoomAndRotateManager::RefreshCameraFOV() {
    if (mainCamera) mainCamera->fieldOfView = ZOOM_FOVS[static_cast<size_t>(zoomInt)] * AspectRatioEnforcer::FOVAdjust();
    ZoomChanged.Invoke();
}

// Rolls the camera's rig; the canvas's own transform is not touched.
void ZoomAndRotateManager::RotateCanvas(float z) {
    if (cameraRotaterT) cameraRotaterT->Rotate(Vector3{0, 0, 1}, z, true);
}

void ZoomAndRotateManager::UnRotateCanvas() {
    if (cameraRotaterT) cameraRotaterT->SetLocalEulerAngles(Vector3{});
}

// Projects two points `brushSize` apart, 2 units in front of the rig, and takes the distance
// between them in screen x. Measuring along the rig's own right axis lets the pair turn with the
// roll. The result depends on the camera's current field of view, so it goes out of date when
// ZoomChanged is raised. Without a camera or rig it is 0.
float ZoomAndRotateManager::GetBrushScreenDimension(float brushSize) const {
    if (!mainCamera || !cameraRotaterT) return 0;
    const Vector3 p = cameraRotaterT->position() + cameraRotaterT->forward() * 2.0f;
    const Vector3 r = cameraRotaterT->right();
    return std::fabs(mainCamera->WorldToScreenPoint(p + r * brushSize).x - mainCamera->WorldToScreenPoint(p).x);
}

Vector2 ZoomAndRotateManager::EdgePanStep(Vector2 viewport, bool left, bool right, bool down, bool up,
                                          float deltaTime) {
    // The negative side is tested first, so it wins when opposite keys are held. A pointer outside
    // the viewport also counts as being at the edge.
    auto axis = [deltaTime](float v, bool negative, bool positive) {
        if (v < EDGE_PAN_LOW || negative) return -deltaTime;
        if (v > EDGE_PAN_HIGH || positive) return deltaTime;
        return 0.0f;
    };
    return Vector2{axis(viewport.x, left, right), axis(viewport.y, down, up)};
}

void ZoomAndRotateManager::ZoomMoveUpdate() {
    // No panning when not zoomed in, nor while the left button is held, so the view stays still
    // under a drag.
    if (zoomInt <= 0 || InputUtil::LeftMouseButtonIsPressed() || !mainCamera) return;
    const Vector2 mouse = InputUtil::MousePosition();
    // Touch screens report (0, 0) when no finger is down.
    if (InputUtil::IsMobile() && mouse.x == 0 && mouse.y == 0) return;
    const Vector3 viewport = mainCamera->ScreenToViewportPoint(Vector3{mouse.x, mouse.y, 0});
    // The time passed in is already multiplied by the speed, so the step comes back as a distance
    // for this frame.
    const Vector2 step = EdgePanStep(Vector2{viewport.x, viewport.y}, InputUtil::Left.IsPressed(),
                                     InputUtil::Right.IsPressed(), InputUtil::Down.IsPressed(),
                                     InputUtil::Up.IsPressed(), engine::Time::deltaTime() * ZOOM_MOVE_SPEED);
    if (step.x == 0 && step.y == 0) return;
    const float roll = cameraRotaterT ? cameraRotaterT->localEulerAngles().z : 0.0f;
    AdjustZoomMoverPos(step.x, step.y, roll);
}

void ZoomAndRotateManager::AdjustZoomMoverPos(float dx, float dy, float roll) {
    if (cameraZoomMoverT)
        cameraZoomMoverT->SetLocalPosition(PannedMoverPosition(cameraZoomMoverT->localPosition(), dx, dy, roll));
}

// Turns the step by the roll so that panning follows the screen's axes and not the canvas's. At a
// roll of 90 degrees a step of (0.1, 0) moves the mover by (0, 0.1). The clamp afterwards keeps it
// within the canvas's edges at ±1.
Vector3 ZoomAndRotateManager::PannedMoverPosition(Vector3 moverPos, float dx, float dy, float roll) {
    const float radians = roll * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float x = moverPos.x + dx * c - dy * s;
    const float y = moverPos.y + dx * s + dy * c;
    return Vector3{std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f), 0};
}

std::optional<Vector2> ZoomAndRotateManager::PointerOnCanvas() const {
    return std::nullopt;
}

}  // namespace game
