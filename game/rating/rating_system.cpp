// Rating mode's round: the glides in and out, the ways out and what they leave behind.
#include "game/rating/rating_system.h"

#include <optional>
#include <string>

#include "engine/math/mathf.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/player/input_util.h"
#include "game/rating/rating_ui.h"
#include "game/settings/settings_ui.h"

namespace game {

// The painting, the rig and the exit action are stored before the move starts, because the panel's
// slide and the glide both read them from the members. A null rig still works: the glide then
// finishes at once.
void RatingSystem::EnterRatingMode(GalleryPaintingCanvas* paintingCanvas, engine::Transform* cameraRig,
                                   std::function<void()> exitAction) {
    currentCanvas = engine::Ref<GalleryPaintingCanvas>(paintingCanvas);
    mainCameraTransform = engine::Ref<engine::Transform>(cameraRig);
    onExit = std::move(exitAction);
    MoveCameraInFrontOfCanvas();
}

void RatingSystem::MoveCameraInFrontOfCanvas() {
    engine::Transform* rig = mainCameraTransform.Get();
    if (rig) {
        // The pose is saved before the glide touches the rig; it is what ReturnCameraToPlayer
        // steers back to.
        mainCameraOriginalPos = rig->position();
        mainCameraOriginalRotation = rig->rotation();
    }
    // The phase is set before Glide, since without a rig Glide runs the callback below immediately
    // and that callback expects GlidingIn.
    runtime.phase = RatingPhase::GlidingIn;
    if (RatingUI* ui = ratingUI.Get()) ui->Move(true);
    GalleryPaintingCanvas* canvas = currentCanvas.Get();
    engine::Transform* canvasT = canvas ? canvas->canvasT.Get() : nullptr;
    // Without a painting the end pose is the pose just saved, so the camera stays where it is and
    // the mode still switches on.
    const engine::Vector3 endPos = canvasT ? PosInFrontOf(*canvasT) : mainCameraOriginalPos;
    const engine::Quaternion endRotation = canvasT ? RotationFacing(*canvasT) : mainCameraOriginalRotation;
    Glide(endPos, endRotation, [this] {
        // A way out taken during the glide in has turned the camera round already.
        if (runtime.phase != RatingPhase::GlidingIn) return;
        runtime.phase = RatingPhase::Rating;
        inRatingMode = true;
    });
}

// Calling this again during the glide back starts a new glide from the rig's present pose to the
// same saved pose.
void RatingSystem::ReturnCameraToPlayer() {
    // Zoom goes back while the mode may still be on, so the filter is refreshed with it.
    if (ZoomAndRotateManager* zoom = zoomManager.Get()) zoom->SetZoomInt(0);
    if (RatingUI* ui = ratingUI.Get()) ui->Move(false);
    // With the flag off, Update ignores Cancel and RefreshFilterMode leaves the canvas alone while
    // the camera travels.
    inRatingMode = false;
    runtime.phase = RatingPhase::GlidingOut;
    Glide(mainCameraOriginalPos, mainCameraOriginalRotation, [this] {
        runtime.phase = RatingPhase::Idle;
        if (onExit) {
            // A copy is run because the exit action may lead to EnterRatingMode, which would
            // replace onExit while it is still executing.
            std::function<void()> exit = onExit;
            exit();
        }
    });
}

void RatingSystem::Glide(engine::Vector3 endPos, engine::Quaternion endRotation, std::function<void()> onDone) {
    AnimRoutines::EnsureRoutineStopped(*this, runtime.glideRoutine);
    engine::Transform* rig = mainCameraTransform.Get();
    // With no rig to move, the round still has to advance, so the callback runs synchronously
    // inside this call.
    if (!rig) {
        onDone();
        return;
    }
    const engine::Vector3 startPos = rig->position();
    const engine::Quaternion startRotation = rig->rotation();
    engine::Ref<engine::Transform> target(rig);
    // The rig is held by Ref and looked up on each step, so a rig destroyed in mid-glide is
    // skipped. Halfway through, the easing gives 0.5: a move from z 0 to z 4 stands at z 2.
    auto change = [target, startPos, startRotation, endPos, endRotation](float p) {
        engine::Transform* t = target.Get();
        if (!t) return;
        const float e = engine::Mathf::Clamp01(Easing::easeInOutSine(0.0f, 1.0f, p));
        t->SetPositionAndRotation(startPos + (endPos - startPos) * e,
                                  engine::Quaternion::Lerp(startRotation, endRotation, e));
    };
    runtime.glideRoutine = AnimRoutines::CreateWorldAnimRoutine(*this, GLIDE_TIME, change, [this, onDone] {
        // The handle is cleared before onDone; if onDone starts another glide, clearing afterwards
        // would wipe the new handle.
        runtime.glideRoutine.Reset();
        onDone();
    });
}

engine::Vector3 RatingSystem::PosInFrontOf(const engine::Transform& canvasT) {
    // The painting's forward points away from the viewer, hence the minus: a canvas at (0, 1, 5)
    // facing along (0, 0, 1) puts the rig at (0, 1, 3).
    return canvasT.position() - canvasT.forward() * DISTANCE_FROM_CANVAS;
}

engine::Quaternion RatingSystem::RotationFacing(const engine::Transform& canvasT) {
    return engine::Quaternion::LookRotation(canvasT.forward(), canvasT.up());
}

void RatingSystem::Update() {
    if (!inRatingMode) return;
    // A Cancel press that just closed the settings screen is spent.
    if (InputUtil::Cancel.WasPressed() && !SettingsUI::CancelHandledThisFrame()) {
        ShowCompleted();
        ReturnCameraToPlayer();
    }
}

void RatingSystem::Like() {
    GalleryPaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas) return;
    if (ArtNetworking* net = ArtNetworking::Instance()) net->SendLike(canvas->ImageID(), LoginManager::CurrentID());
    // The new status still opens rating mode, but the panel offers like and report only for
    // Complete, so neither is offered again. This happens even without a networking instance.
    canvas->SetPaintingStatus(PaintingStatus::CompleteViewOnly);
    ReturnCameraToPlayer();
}

void RatingSystem::Report() {
    GalleryPaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas) return;
    if (ArtNetworking* net = ArtNetworking::Instance()) net->SendReport(canvas->ImageID());
    canvas->SetPaintingStatus(PaintingStatus::CompleteViewOnly);
    canvas->DoReportDissolve();
    ReturnCameraToPlayer();
}

void RatingSystem::ShowOriginal() {
    if (GalleryPaintingCanvas* canvas = currentCanvas.Get()) canvas->ShowOriginalTexture();
    // Runs after the texture change, so the side now shown gets the filter that fits the current
    // zoom.
    RefreshFilterMode();
}

void RatingSystem::ShowCompleted() {
    if (GalleryPaintingCanvas* canvas = currentCanvas.Get()) canvas->ShowCompleteTexture();
    RefreshFilterMode();
}

void RatingSystem::Cancel() {
    ShowCompleted();
    ReturnCameraToPlayer();
}

void RatingSystem::RefreshFilterMode() {
    GalleryPaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !inRatingMode) return;
    const ZoomAndRotateManager* zoom = zoomManager.Get();
    // Zoom 0 or no zoom manager gives Bilinear; zoom 1 and up gives Point.
    const bool zoomed = zoom && zoom->ZoomInt() > 0;
    canvas->SetCanvasTextureFilterMode(zoomed ? engine::FilterMode::Point : engine::FilterMode::Bilinear);
}

void RatingSystem::RemapRefs(const engine::RefRemap& remap) {
    // Each Ref member is listed here so that a copied object can point at its own counterparts; a
    // new Ref needs a line too.
    engine::Component::RemapRefs(remap);
    remap(ratingUI);
    remap(zoomManager);
    remap(currentCanvas);
    remap(mainCameraTransform);
}

}  // namespace game
