// FirstPersonController: walks, runs, crouches, jumps (one extra jump in the air), jumps
// off walls up to three times before landing, slides, bobs the camera, and turns the
// view, by moving the body's character capsule. It has no per-frame step of its own:
// the player calls MovementUpdate and CameraRotationUpdate once a frame while it has
// control. Input comes from InputUtil's bindings, or from the touch joystick and look
// area on touch devices. Main thread only. Depends on the engine's physics, time and
// routines, InputUtil, the touch controls and the settings store.
#pragma once

#include <functional>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_callbacks.h"
#include "game/player/curve_controlled_bob.h"
#include "game/player/fps_sounds.h"
#include "game/player/lerp_controlled_bob.h"
#include "game/player/mouse_look.h"
#include "game/player/touch_screen_move_and_look.h"
#include "game/player/wall_hit_manager.h"

namespace game {

class FirstPersonController : public engine::Clonable<FirstPersonController>, public engine::PhysicsCallbacks {
public:
    engine::Ref<engine::Transform> mainT;
    engine::Ref<engine::Transform> cameraT;
    bool isWalking = true;
    float walkSpeed = 5.0f;
    float runSpeed = 10.0f;
    float crouchSpeed = 2.5f;
    bool isCrouching = false;
    float normalHeight = 2.0f;
    float crouchHeight = 1.0f;
    float m_RunstepLenghten = 0.7f;
    float m_JumpSpeed = 8.0f;
    float jumpsRemaining = 2;
    float wallJumpsRemaining = 3;
    float m_GravityMultiplier = 2.0f;
    MouseLook m_MouseLook;
    CurveControlledBob m_HeadBob;
    LerpControlledBob m_JumpBob;
    float m_StepInterval = 5.0f;
    engine::Ref<TouchScreenMoveAndLook> moveAndLook;
    engine::Ref<FPSSounds> fpsSounds;
    engine::Ref<WallHitManager> wallHitManager;
    bool hasJumpInput = false;
    engine::Vector3 moveDir;
    engine::ResetOnCopy<engine::RoutineHandle> wallJumpRoutine;  // a clone runs its own
    engine::Vector3 wallJumpMoveDir;
    engine::ResetOnCopy<engine::RoutineHandle> slideRoutine;  // a clone runs its own
    engine::Vector3 slideMoveDir;
    engine::Ref<engine::CharacterController> charController;
    engine::CollisionFlags lastCollisionFlag = engine::CollisionFlags::None;
    bool prevGrounded = true;
    float m_StepCycle = 0;
    float m_NextStep = 0;
    bool isJumping = false;
    static constexpr float SLIDE_TIME = 0.9f;
    float lastSlideTime = -std::numeric_limits<float>::infinity();
    float crouchLevel = 0;

    // Pushes that decay to nothing: the wall-jump push over WALL_JUMP_TIME seconds, the
    // slide over SLIDE_TIME.
    static constexpr float WALL_JUMP_TIME = 1.0f;
    static constexpr float WALL_JUMP_PUSH = 12.5f;
    static constexpr float SLIDE_PUSH = 16.0f;
    static constexpr float GROUND_HOLD_SPEED = -10.0f;
    // Look input and landing sounds wait this long after the level loads.
    static constexpr float LEVEL_SETTLE_TIME = 0.5f;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    void MovementUpdate();
    void CameraRotationUpdate();
    void ResetMouseLook();
    void ResetCameraRotation();
    void SetRotations(engine::Quaternion bodyRotation, engine::Quaternion cameraRotation);

    float CrouchLevel() const { return crouchLevel; }
    void SetCrouchLevel(float value);
    // The camera's local position for the capsule's current height.
    engine::Vector3 CameraPosition() const;
    float CurrentSpeed() const;

    // Pushes a loose rigid body the capsule runs into.
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

    // Seconds since this controller's level was built.
    float TimeSinceLevelLoad() const;

    void ApplyMove(float speed, engine::Vector2 direction);
    engine::Vector3 GetMoveRelativeToGround(engine::Vector2 direction) const;
    void DoWallJump(engine::Vector3 wallHitNormal);
    void CheckSlide();
    void DoSlide(engine::Vector3 direction);
    void HandleLanding();
    void ProgressStepCycle(engine::Vector2 direction, float speed);
    void UpdateCameraPosition(float speed);

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    bool Grounded() const;
    engine::RoutineHandle RunPush(float duration, std::function<void(float)> change);
    float levelLoadTime = 0;
};

}  // namespace game
