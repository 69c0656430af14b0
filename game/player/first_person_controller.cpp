// The first-person character controller.
#include "game/player/first_person_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/player/input_util.h"
#include "game/settings/settings_manager.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

// A routine that calls `change` with the progress from 0 to exactly 1 over `duration`
// seconds of game time, once a frame.
engine::Routine Progress(float duration, std::function<void(float)> change) {
    float elapsed = 0;
    float progress = 0;
    change(0.0f);
    for (;;) {
        elapsed += engine::Time::deltaTime();
        // A zero or negative duration gives 2, which ends the loop at its first check, so `change`
        // sees only 0 and 1.
        progress = duration > 0 ? elapsed / duration : 2.0f;
        co_await engine::NextFrame{};
        if (progress > 1.0f) break;
        change(progress);
    }
    // The loop drops a value past 1, and this call delivers exactly 1 instead. The pushes scale by
    // 1 - p and rely on it to end at zero rather than at a small leftover.
    change(1.0f);
}

}  // namespace

void FirstPersonController::Awake() {
    levelLoadTime = engine::Time::time();
    charController = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
}

float FirstPersonController::TimeSinceLevelLoad() const { return engine::Time::time() - levelLoadTime; }

// The standing height comes from the capsule when there is one, replacing the field's default.
// mainT falls back to this object's own transform before ResetMouseLook, which hands it to the
// mouse look.
void FirstPersonController::Start() {
    charController = engine::Ref<engine::CharacterController>(GetComponent<engine::CharacterController>());
    if (charController) normalHeight = charController->height();
    if (!mainT) mainT = engine::Ref<engine::Transform>(transform());
    m_HeadBob.Setup(m_StepInterval);
    isJumping = false;
    m_StepCycle = 0;
    m_NextStep = 0;
    ResetMouseLook();
}

void FirstPersonController::OnDisable() {
    if (moveAndLook) moveAndLook->CancelDrag();
}

void FirstPersonController::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(mainT);
    remap(cameraT);
    remap(moveAndLook);
    remap(fpsSounds);
    remap(wallHitManager);
    remap(charController);
    // MouseLook is a plain member holding references of its own, so they have to be remapped
    // together with the controller's.
    remap(m_MouseLook.character);
    remap(m_MouseLook.camera);
    remap(m_MouseLook.moveAndLook);
}

bool FirstPersonController::Grounded() const { return charController && charController->isGrounded(); }

engine::RoutineHandle FirstPersonController::RunPush(float duration, std::function<void(float)> change) {
    return StartRoutine(Progress(duration, std::move(change)));
}

void FirstPersonController::ResetMouseLook() { m_MouseLook.Init(mainT.Get(), cameraT.Get()); }

void FirstPersonController::ResetCameraRotation() {
    if (cameraT) cameraT->SetLocalRotation(engine::Quaternion::Identity());
    ResetMouseLook();
}

// The rotations are written before ResetMouseLook, so Init receives the transforms already in
// their new pose.
void FirstPersonController::SetRotations(engine::Quaternion bodyRotation, engine::Quaternion cameraRotation) {
    if (mainT) mainT->SetLocalRotation(bodyRotation);
    if (cameraT) cameraT->SetLocalRotation(cameraRotation);
    ResetMouseLook();
}

Vector3 FirstPersonController::CameraPosition() const {
    float h = charController ? charController->height() : normalHeight;
    // The eye sits 0.15 below the top of the capsule: 1.85 for height 2, 0.85 for height 1.
    return {0, h - 0.15f, 0};
}

float FirstPersonController::CurrentSpeed() const {
    // Crouch speed applies only once the crouch is practically complete; on the way down or up,
    // the walking or running speed still holds.
    if (crouchLevel >= 0.99f) return crouchSpeed;
    return isWalking ? walkSpeed : runSpeed;
}

// Level 0 is standing and 1 is crouched. With heights 2 and 1, level 0.5 gives height 1.5, centre
// 0.75 and radius 0.5. Keeping the centre at half the height leaves the capsule's bottom at the
// local origin, so the feet stay put while the top moves.
void FirstPersonController::SetCrouchLevel(float value) {
    float v = engine::Mathf::Clamp01(value);
    // At rest the clamped level stays at 0 or 1, so the capsule and camera are not rewritten every
    // frame.
    if (v == crouchLevel) return;
    crouchLevel = v;
    float height = normalHeight + v * (crouchHeight - normalHeight);
    if (charController) {
        charController->SetHeight(height);
        charController->SetCenter({0, height / 2, 0});
        charController->SetRadius(std::min(height / 2, 0.5f));
    }
    if (cameraT) cameraT->SetLocalPosition(CameraPosition());
}

// The move comes first, so a jump recorded in step 3 takes effect in the next call's ApplyMove,
// and the speed used is that of the previous call's crouch level. Landing and edge checks come
// last because they compare the ground state after this move with prevGrounded.
void FirstPersonController::MovementUpdate() {
    float dt = engine::Time::deltaTime();
    // 1. Move input: the touch joystick past a dead zone, else the keys.
    Vector2 direction;
    if (InputUtil::IsMobile() && moveAndLook && moveAndLook->HasMoveInput() &&
        moveAndLook->moveInput.SqrMagnitude() > 3.0f) {
        // The limit is on the squared length, so the stick must be moved more than about 1.73
        // units. Past that only its direction counts, not how far it is pushed.
        direction = moveAndLook->moveInput.Normalized();
    } else {
        direction = InputUtil::GetDirection();
    }
    ApplyMove(CurrentSpeed(), direction);

    // 2. Run toggle.
    if (InputUtil::ToggleRun.WasPressed()) isWalking = !isWalking;

    // 3. Jumps: on the ground next move; in the air off a wall at once, else an air jump.
    if (!hasJumpInput && InputUtil::Jump.WasPressed()) {
        if (Grounded()) {
            hasJumpInput = true;
        } else {
            Vector3 wallNormal;
            // TryGetWallHit is asked only while a wall jump is left. A wall jump spends its own
            // counter and leaves jumpsRemaining alone, so the air jump is still available
            // afterwards.
            if (wallHitManager && wallJumpsRemaining > 0 && wallHitManager->TryGetWallHit(wallNormal)) {
                wallJumpsRemaining -= 1;
                DoWallJump(wallNormal);
            } else if (jumpsRemaining > 0) {
                hasJumpInput = true;
            }
        }
    }

    // 4. Crouch, 0.2 s from standing to crouched and back.
    isCrouching = InputUtil::Crouch.IsPressed();
    // At 0.02 s a frame the level changes by 0.1, reaching the other end in ten frames;
    // SetCrouchLevel clamps the overshoot.
    SetCrouchLevel(crouchLevel + (isCrouching ? 5.0f : -5.0f) * dt);

    // Read once so that the slide, landing and edge checks and prevGrounded all agree on the same
    // answer.
    bool grounded = Grounded();
    // 5. Slide on a crouch press on the ground.
    if (InputUtil::Crouch.WasPressed() && grounded) CheckSlide();
    // 6. Landing.
    if (grounded && !prevGrounded) HandleLanding();
    // 7. Walked off an edge: fall from rest, not with the ground-holding speed.
    if (!grounded && !isJumping && prevGrounded) moveDir.y = 0;
    // 8.
    prevGrounded = grounded;
}

// The horizontal part of moveDir is replaced on every call, while y carries over so that gravity
// can build up in the air.
void FirstPersonController::ApplyMove(float speed, Vector2 direction) {
    float dt = engine::Time::deltaTime();
    Vector3 desired = GetMoveRelativeToGround(direction);
    moveDir.x = desired.x * speed;
    moveDir.z = desired.z * speed;
    if (Grounded()) {
        // The steady downward speed presses the capsule onto the ground, so it keeps contact when
        // walking down slopes and steps.
        moveDir.y = GROUND_HOLD_SPEED;
        jumpsRemaining = 2;
        wallJumpsRemaining = 3;
    } else {
        moveDir += engine::Physics::gravity() * m_GravityMultiplier * dt;
    }
    // This must follow the ground branch, which would otherwise overwrite the jump speed with the
    // holding speed. Setting y rather than adding to it gives an air jump its full height even
    // during a fall. A ground jump takes one of the two jumps just restored, leaving one for the
    // air.
    if (hasJumpInput) {
        moveDir.y = m_JumpSpeed;
        jumpsRemaining -= 1;
        if (fpsSounds) fpsSounds->PlayJumpSound();
        hasJumpInput = false;
        isJumping = true;
    }
    // The wall-jump and slide pushes are separate vectors because moveDir.x and z are overwritten
    // on each move, which would wipe out a push stored there.
    if (charController && charController->enabled())
        lastCollisionFlag = charController->Move((moveDir + wallJumpMoveDir + slideMoveDir) * dt);
    // Footsteps follow the move input itself, so they sound whichever way the player
    // walks.
    ProgressStepCycle(direction, speed);
    UpdateCameraPosition(speed);
}

Vector3 FirstPersonController::GetMoveRelativeToGround(Vector2 direction) const {
    engine::Transform* body = mainT ? mainT.Get() : transform();
    Vector3 wish = body->forward() * direction.y + body->right() * direction.x;
    if (charController) {
        engine::RaycastHit hit;
        engine::Physics::SphereCast(body->position(), charController->radius(), Vector3::Down(), hit,
                                    charController->height() / 2, engine::Physics::ALL_LAYERS,
                                    engine::QueryTriggerInteraction::Ignore);
        // Projecting onto the ground plane makes the wish follow the slope. Facing straight up a
        // 30 degree slope, the unit result has a horizontal part of 0.87, and since ApplyMove uses
        // only x and z, the player covers 0.87 of the speed horizontally.
        wish = Vector3::ProjectOnPlane(wish, hit.normal);
    }
    // No input gives a zero vector here, so a near-zero length is never normalised. Normalising
    // the rest keeps diagonal input from being faster than straight input.
    if (wish.Magnitude() <= 0.00001f) return {};
    return wish.Normalized();
}

void FirstPersonController::DoWallJump(Vector3 wallHitNormal) {
    // A fall is cancelled so that it does not eat up the push, but an upward speed is kept.
    moveDir.y = std::max(moveDir.y, 0.0f);
    // The old push must stop first, or two routines would write wallJumpMoveDir in the same frame.
    wallJumpRoutine.Stop();
    if (fpsSounds) fpsSounds->PlayJumpSound();
    // For a level wall normal this is 12.5 away from the wall and 12.5 up, fading to 6.25 each at
    // half time.
    Vector3 push = (wallHitNormal + Vector3::Up()) * WALL_JUMP_PUSH;
    wallJumpRoutine = RunPush(WALL_JUMP_TIME, [this, push](float p) { wallJumpMoveDir = push * (1 - p); });
}

void FirstPersonController::CheckSlide() {
    // lastSlideTime starts at minus infinity, so the first slide always passes. Later ones wait
    // until the previous slide's time is over.
    if (!(engine::Time::time() - lastSlideTime > SLIDE_TIME)) return;
    Vector3 flat{moveDir.x, 0, moveDir.z};
    // The limit is squared: a horizontal speed above about 0.71 is needed, so standing still never
    // starts a slide.
    if (flat.SqrMagnitude() > 0.5f) DoSlide(flat);
}

void FirstPersonController::DoSlide(Vector3 direction) {
    lastSlideTime = engine::Time::time();
    slideRoutine.Stop();
    if (fpsSounds) fpsSounds->PlaySlideSound();
    Vector3 push = direction.Normalized() * SLIDE_PUSH;
    slideRoutine = RunPush(SLIDE_TIME, [this, push](float p) {
        // Crouch is read each frame. Letting go stops the push, and pressing again within the
        // slide's time resumes it at its faded strength, for example 12 of 16 at p = 0.25.
        slideMoveDir = InputUtil::Crouch.IsPressed() ? push * (1 - p) : Vector3{};
    });
}

void FirstPersonController::HandleLanding() {
    (void)StartRoutine(m_JumpBob.DoBobCycle());
    if (TimeSinceLevelLoad() > LEVEL_SETTLE_TIME) {
        if (fpsSounds) fpsSounds->PlayLandingSound();
        // Puts the next footstep at least half a cycle unit away, so that it does not sound on top
        // of the landing.
        m_NextStep = m_StepCycle + 0.5f;
    }
    moveDir.y = 0;
    isJumping = false;
    // Starts a slide when crouch was held through the air; only y was cleared, so the horizontal
    // speed is still there to slide on. If step 5 already started one in this frame, the time
    // check in CheckSlide refuses a second.
    if (InputUtil::Crouch.IsPressed()) CheckSlide();
}

// The cycle advances by actual speed plus input speed. Walking at 5 adds 10 a second, so an
// interval of 5 gives a step every 0.5 s; running at 10 adds 10 + 10 * 0.7 = 17, a step about
// every 0.29 s.
void FirstPersonController::ProgressStepCycle(Vector2 direction, float speed) {
    float dt = engine::Time::deltaTime();
    Vector3 v = charController ? charController->velocity() : Vector3{};
    if (v.SqrMagnitude() > 0 && (direction.x != 0 || direction.y != 0))
        m_StepCycle += (v.Magnitude() + speed * (isWalking ? 1.0f : m_RunstepLenghten)) * dt;
    if (!(m_StepCycle > m_NextStep)) return;
    // The threshold moves on even when no sound plays, so steps missed in the air do not pile up
    // for the landing.
    m_NextStep = m_StepCycle + m_StepInterval;
    if (Grounded() && fpsSounds) fpsSounds->PlayFootStepAudio();
}

void FirstPersonController::UpdateCameraPosition(float speed) {
    if (!cameraT) return;
    Vector3 v = charController ? charController->velocity() : Vector3{};
    Vector3 pos;
    if (v.Magnitude() > 0 && Grounded()) {
        // CameraPosition is the base, so the bob follows the crouch height rather than a fixed eye
        // level.
        pos = m_HeadBob.DoHeadBob(v.Magnitude() + speed * (isWalking ? 1.0f : m_RunstepLenghten), CameraPosition());
        pos.y -= m_JumpBob.Offset();
    } else {
        // Standing or airborne, the camera keeps its last sideways sway and only its height is
        // set, so crouching and the landing dip still show.
        pos = cameraT->localPosition();
        pos.y = CameraPosition().y - m_JumpBob.Offset();
    }
    cameraT->SetLocalPosition(pos);
}

void FirstPersonController::CameraRotationUpdate() {
    if (TimeSinceLevelLoad() <= LEVEL_SETTLE_TIME) return;
    float s = SettingsManager::LookSpeed();
    Vector2 look;
    // A touch device without look input falls through to MouseDelta.
    if (InputUtil::IsMobile() && moveAndLook && moveAndLook->HasLookInput()) look = moveAndLook->lookInput;
    else look = InputUtil::MouseDelta();
    float pitch = s * look.y * m_MouseLook.XSensitivity;
    float yaw = s * look.x * m_MouseLook.YSensitivity;
    // Covers a call made before Start has initialised the mouse look.
    if (!m_MouseLook.character) m_MouseLook.Init(mainT.Get(), cameraT.Get());
    m_MouseLook.ApplyRotationToCharacter(pitch, yaw);
}

void FirstPersonController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    // This is an equality, not a bit test: a move that touched the floor and a wall together does
    // not match and goes on to push.
    if (lastCollisionFlag == engine::CollisionFlags::Below) return;  // standing on it
    engine::Rigidbody* body = hit.rigidbody();
    if (!body || body->isKinematic() || !charController) return;
    // A tenth of the velocity is used as the impulse, so running into a body at 10 gives it 1.
    // Applying it at the contact point lets an off-centre hit spin the body.
    body->AddForceAtPosition(charController->velocity() * 0.1f, hit.point, engine::ForceMode::Impulse);
}

}  // namespace game
