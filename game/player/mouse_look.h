// MouseLook: the view's rotation state. The body turns about the up axis (yaw), the
// camera tilts about its x axis (pitch), each towards a target rotation that look input
// moves; the camera's pitch is held between MinimumX and MaximumX degrees. Plain data
// owned by the first-person controller. Depends on the engine's transforms.
#pragma once

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/player/touch_screen_move_and_look.h"

namespace game {

class MouseLook {
public:
    engine::Ref<engine::Transform> character;
    engine::Ref<engine::Transform> camera;
    float XSensitivity = 2.0f;
    float YSensitivity = 2.0f;
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    bool smooth = false;
    float smoothTime = 5.0f;
    bool lockCursor = true;
    engine::Ref<TouchScreenMoveAndLook> moveAndLook;
    engine::Quaternion m_CharacterTargetRot;
    engine::Quaternion m_CameraTargetRot;

    // The targets become the transforms' current local rotations.
    void Init(engine::Transform* characterT, engine::Transform* cameraT);
    // Turns the targets by `yaw` degrees about up and `pitch` degrees up, clamps the
    // pitch, and moves the transforms to (or, smoothed, towards) the targets.
    void ApplyRotationToCharacter(float pitch, float yaw);
    // Pitch of a rotation held between the limits (the rotation's y and z are kept).
    engine::Quaternion ClampRotationAroundXAxis(engine::Quaternion q) const;
};

}  // namespace game
