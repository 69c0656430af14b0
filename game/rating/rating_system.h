// RatingSystem: rating mode itself, one scene object. Using a finished gallery painting
// glides the player's camera rig to a spot squarely in front of it while the rating panel
// slides in; there the player may like or report the painting, hold a key to see the
// step-one original beneath it and zoom in; every way out resets the zoom, slides the
// panel out and glides the camera back before control returns through the exit action.
// The two glides are one stoppable routine: leaving while the camera is still gliding in
// turns it round from where it is, and a glide that was turned round never switches the
// mode on. Main thread only.
// Depends on the gallery canvases, the zoom manager of the painting view, the server
// client, the liked-painting log's caller (SendLike) and InputUtil; never on the player or
// the scenes, which hand in the camera rig and the exit action.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/painting/zoom_and_rotate_manager.h"

namespace game {

class RatingUI;

// Where rating mode is in its round: idle, gliding in (panel shown, not yet reacting),
// rating, gliding back.
enum class RatingPhase { Idle, GlidingIn, Rating, GlidingOut };

class RatingSystem : public engine::Clonable<RatingSystem> {
public:
    // The glide's length; the panel's slide takes as long.
    static constexpr float GLIDE_TIME = 0.8f;
    // How far in front of the painting's face the camera rig stops, in world units.
    static constexpr float DISTANCE_FROM_CANVAS = 2.0f;

    engine::Ref<RatingUI> ratingUI;
    engine::Ref<ZoomAndRotateManager> zoomManager;
    // The painting being rated; set on entry, emptied only when the painting is removed.
    engine::Ref<GalleryPaintingCanvas> currentCanvas;
    // Run once the camera is back with the player.
    std::function<void()> onExit;
    // The moved transform: the camera rig two levels above the camera.
    engine::Ref<engine::Transform> mainCameraTransform;
    engine::Vector3 mainCameraOriginalPos;
    engine::Quaternion mainCameraOriginalRotation = engine::Quaternion::Identity();
    // True while the player may act on the painting (not during the glides, nor while a
    // confirmation is open).
    bool inRatingMode = false;

    bool InRatingMode() const { return inRatingMode; }
    void SetInRatingMode(bool value) { inRatingMode = value; }
    RatingPhase Phase() const { return runtime.phase; }
    // The painting as a plain pointer (none when there is none or it is gone).
    GalleryPaintingCanvas* CurrentCanvas() const { return currentCanvas.Get(); }

    // Stores the three and starts the glide in.
    void EnterRatingMode(GalleryPaintingCanvas* paintingCanvas, engine::Transform* cameraRig,
                         std::function<void()> exitAction);
    // Sends the like (recorded in the liked-painting log first), leaves the painting
    // viewable only, and leaves.
    void Like();
    // Sends the report, leaves the painting viewable only, dissolves it back to its
    // original, and leaves.
    void Report();
    void ShowOriginal();
    void ShowCompleted();
    // Shows the completed painting and leaves.
    void Cancel();
    // Bilinear filtering at zoom level 0, nearest-pixel above it; only while rating.
    void RefreshFilterMode();
    // The way out every action shares: zoom to 0, panel out, mode off, glide back.
    void ReturnCameraToPlayer();
    // The painting is going away: forget it so nothing reaches it afterwards.
    void ForgetCanvas() { currentCanvas = {}; }

    // The pose the glide in ends at for `canvasT`.
    static engine::Vector3 PosInFrontOf(const engine::Transform& canvasT);
    static engine::Quaternion RotationFacing(const engine::Transform& canvasT);

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void MoveCameraInFrontOfCanvas();
    // Glides the rig from where it is to the pose, replacing a glide in progress.
    void Glide(engine::Vector3 endPos, engine::Quaternion endRotation, std::function<void()> onDone);

    struct Runtime {
        RatingPhase phase = RatingPhase::Idle;
        engine::RoutineHandle glideRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
