// Transform: every scene object's pose and its place in the hierarchy. Local position,
// rotation and scale are relative to the parent; the world matrix is cached and
// rebuilt on demand after a write anywhere up the parent chain. Any change to the pose of
// a transform or one of its parents sets `hasChanged` (the engine never clears it; the
// code that watches it does). Main thread only. Depends on component.h and engine/math.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);  // copies the local pose only

    // Set whenever the pose of this transform, or of a parent, changes.
    bool hasChanged = true;
    // Counts those same changes (local pose, scale, parent, or any of these on a parent)
    // and is never reset, so any number of watchers can each keep the value they last
    // saw and tell "still" from "moved" without computing the world pose.
    uint64_t changeCount() const { return changes; }

    Vector3 localPosition() const { return localPos; }
    Quaternion localRotation() const { return localRot; }
    Vector3 localScale() const { return localScl; }
    Vector3 localEulerAngles() const { return localRot.EulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    // World scale, ignoring any shear from rotated, non-uniformly scaled parents.
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    // Turns the transform so that forward points along `f` (world space).
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    // Moves by `delta`, in world space or along this transform's own axes.
    void Translate(Vector3 delta, bool selfSpace = true);
    // Rotates by Euler angles (degrees), about this transform's own axes or the world's.
    void Rotate(Vector3 eulerDegrees, bool selfSpace = true);
    void Rotate(Vector3 axis, float degrees, bool selfSpace = true);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up()) { LookAt(target.position(), worldUp); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    // Directions are rotated only (not scaled); vectors are rotated and scaled.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    Transform* parent() const { return parentT; }
    // Re-parents (nullptr makes it a root). With worldPositionStays the world pose is
    // kept and the local pose recomputed; otherwise the local pose is kept. A parent
    // inside this transform's own subtree is refused (logged). Moving under a parent of
    // another scene moves the object to that scene.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children; }
    Transform* root() const;
    bool IsChildOf(const Transform& other) const;  // true for itself too
    // Index among the parent's children (or among the roots' creation order for roots).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // The direct child named `name`, or a deeper one with a path "a/b/c".
    Transform* Find(std::string_view path) const;
    void DetachChildren();

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    Vector3 localPos{};
    Quaternion localRot = Quaternion::Identity();
    Vector3 localScl{1, 1, 1};
    Transform* parentT = nullptr;
    std::vector<Transform*> children;
    mutable Matrix4x4 worldCache;
    mutable Quaternion worldRotCache;
    mutable bool worldDirty = true;
    uint64_t changes = 0;
};

}  // namespace engine
