// View rotation.
#include "game/player/mouse_look.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace game {

using engine::Mathf::Deg2Rad;
using engine::Mathf::Rad2Deg;
using engine::Quaternion;
using engine::Vector3;

void MouseLook::Init(engine::Transform* characterT, engine::Transform* cameraT) {
    character = engine::Ref<engine::Transform>(characterT);
    camera = engine::Ref<engine::Transform>(cameraT);
    // A null transform leaves its target rotation as it was.
    if (characterT) m_CharacterTargetRot = characterT->localRotation();
    if (cameraT) m_CameraTargetRot = cameraT->localRotation();
}

Quaternion MouseLook::ClampRotationAroundXAxis(Quaternion q) const {
    // Near w = 0 the rotation is about a half turn and the divisions below would blow up, so it is
    // returned unclamped.
    if (std::fabs(q.w) < 1e-8f) return q;
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // With w scaled to 1, x is the tangent of half the pitch. A pitch of 100 degrees gives x =
    // 1.19, is clamped to 90 and goes back as x = 1.
    float angleX = 2.0f * Rad2Deg * std::atan(q.x);
    angleX = engine::Mathf::Clamp(angleX, MinimumX, MaximumX);
    q.x = std::tan(0.5f * Deg2Rad * angleX);
    return q.Normalized();
}

void MouseLook::ApplyRotationToCharacter(float pitch, float yaw) {
    m_CharacterTargetRot = (m_CharacterTargetRot * Quaternion::AngleAxis(yaw, Vector3::Up())).Normalized();
    // The sign is flipped so that a positive pitch looks up.
    m_CameraTargetRot = (m_CameraTargetRot * Quaternion::AngleAxis(-pitch, Vector3::Right())).Normalized();
    m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);
    engine::Transform* ch = character.Get();
    engine::Transform* cam = camera.Get();
    if (smooth) {
        // The fraction of the remaining turn covered this frame: 5 times 0.02 s is 0.1. The
        // targets themselves have already moved in full.
        float f = smoothTime * engine::Time::deltaTime();
        if (ch) ch->SetLocalRotation(Quaternion::Slerp(ch->localRotation(), m_CharacterTargetRot, f));
        if (cam) cam->SetLocalRotation(Quaternion::Slerp(cam->localRotation(), m_CameraTargetRot, f));
    } else {
        if (ch) ch->SetLocalRotation(m_CharacterTargetRot);
        if (cam) cam->SetLocalRotation(m_CameraTargetRot);
    }
}

}  // namespace game
