// ZoomAndRotateManager: the painting view's zoom, pan and roll. Zoom narrows the camera's
// field of view in five steps and pulls the view part of the way towards the point under
// the pointer; at the screen's edges (or with the movement keys) a zoomed view pans; two
// auto-repeating commands roll the view in 64ths of a turn. The camera rig it drives: a
// rotater that is rolled about its local z (the viewing axis) and, inside it, a mover that
// slides in its local x/y plane, where ±1 reaches the canvas's edges. Shared by the
// painting session and the rating view. Main thread only.
// Depends on the engine (camera, transforms, input through InputUtil), the aspect-ratio
// correction, the pinch input and the canvas ray of DrawingUtil; never on the panel or the
// session that use it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layer_mask.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "game/frame/aspect_ratio_enforcer.h"
#include "game/painting/hold_repeat_input.h"
#include "game/player/touch_screen_pinch_zoom.h"

namespace game {

class ZoomAndRotateManager : public engine::Clonable<ZoomAndRotateManager> {
public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Transform> cameraRotaterT;
    engine::Ref<engine::Transform> cameraZoomMoverT;
    engine::LayerMask layerMask;
    engine::Ref<TouchScreenPinchZoom> touchScreenPinchZoom;
    engine::Ref<AspectRatioEnforcer> aspectRatioEnforcer;
    HoldRepeatInput rotateClockwiseInput;
    HoldRepeatInput rotateCounterclockwiseInput;
    // Raised whenever the field of view is refreshed.
    engine::Event<> ZoomChanged;

    static constexpr int32_t MIN_ZOOM = 0;
    static constexpr int32_t MAX_ZOOM = 5;
    int32_t zoomInt = 0;
    static constexpr std::array<float, 6> ZOOM_FOVS{60, 50, 40, 30, 20, 10};
    static constexpr std::array<float, 7> ZOOM_FRACTIONS{0, 0.19f, 0.22f, 0.27f, 0.35f, 0.51f, 1.0f};
    static constexpr float ZOOM_MOVE_SPEED = 1.0f;

    // One roll step: a 64th of a full turn.
    static constexpr float ROTATE_STEP_DEGREES = 5.625f;
    static constexpr float ROTATE_TIME_PER_INPUT = 0.05f;
    // Viewport margins (as a share of the screen) that pan a zoomed view.
    static constexpr float EDGE_PAN_LOW = 0.02f;
    static constexpr float EDGE_PAN_HIGH = 0.98f;

    int32_t ZoomInt() const { return zoomInt; }
    // Clamps to MIN_ZOOM..MAX_ZOOM, moves the view (towards the pointer when zooming in,
    // back towards the centre when zooming out) and refreshes the field of view.
    void SetZoomInt(int32_t value);
    bool WasPinching() const;

    bool ZoomInInput() const;
    bool ZoomOutInput() const;
    // Edge panning, then one zoom step if asked for; true when a step was taken.
    bool ZoomUpdate();
    void RotateUpdate();
    void RotateCanvas(float z);
    void UnRotateCanvas();
    // The on-screen width in pixels of something brushSize world units wide on the canvas.
    float GetBrushScreenDimension(float brushSize) const;
    void RefreshCameraFOV();
    // Pans the mover by (dx, dy) screen-aligned mover units under a view rolled by `roll`
    // degrees, keeping it within the canvas.
    void AdjustZoomMoverPos(float dx, float dy, float roll);

    void Awake() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainCamera);
        remap(cameraRotaterT);
        remap(cameraZoomMoverT);
        remap(touchScreenPinchZoom);
        remap(aspectRatioEnforcer);
    }

    // ---- the arithmetic, without the scene ----
    // Where the mover goes on a zoom step from oldLevel to newLevel (already clamped), with
    // the pointer's canvas-local position when it is on the canvas.
    static engine::Vector3 ZoomedMoverPosition(engine::Vector3 moverPos, int32_t oldLevel, int32_t newLevel,
                                               std::optional<engine::Vector2> pointerOnCanvas);
    // The mover position after panning by screen-aligned (dx, dy) under a roll of `roll`
    // degrees, each axis kept within -1..1 and z at 0.
    static engine::Vector3 PannedMoverPosition(engine::Vector3 moverPos, float dx, float dy, float roll);
    // The pan for one frame of `deltaTime` seconds: -1, 0 or +1 per axis from the pointer's
    // viewport position and the held movement keys, times deltaTime.
    static engine::Vector2 EdgePanStep(engine::Vector2 viewport, bool left, bool right, bool down, bool up,
                                       float deltaTime);

private:
    void ZoomMoveUpdate();
    std::optional<engine::Vector2> PointerOnCanvas() const;
    engine::Event<>::Id fovChangedHandler = 0;
};

}  // namespace game
