// Transform: pose maths, the world-matrix cache and the hierarchy links.
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Transform::Transform(const Transform& other)
    : Component(other), localPos(other.localPos), localRot(other.localRot), localScl(other.localScl) {}

// Walks the whole subtree on each write, even through children already dirty, because every one of
// their change counts must rise too. It also keeps the rule the cache relies on: below a dirty
// transform nothing is clean.
void Transform::MarkDirty() {
    hasChanged = true;
    ++changes;
    worldDirty = true;
    for (Transform* c : children) c->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) { localPos = p; MarkDirty(); }
void Transform::SetLocalRotation(Quaternion q) { localRot = q.Normalized(); MarkDirty(); }
void Transform::SetLocalScale(Vector3 s) { localScl = s; MarkDirty(); }
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPos = p;
    localRot = q.Normalized();
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    // Climbs until it meets a clean ancestor, then multiplies back down. With an unrotated parent
    // at x = 10 and scale 2, a child at local x = 3 lands at world x = 10 + 2 * 3 = 16.
    if (worldDirty) {
        Matrix4x4 local = Matrix4x4::TRS(localPos, localRot, localScl);
        if (parentT) {
            worldCache = parentT->localToWorldMatrix() * local;
            worldRotCache = (parentT->rotation() * localRot).Normalized();
        } else {
            worldCache = local;
            worldRotCache = localRot;
        }
        worldDirty = false;
    }
    return worldCache;
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

Quaternion Transform::rotation() const {
    // Called only to refresh worldRotCache, which is rebuilt together with the matrix.
    localToWorldMatrix();
    return worldRotCache;
}

Vector3 Transform::lossyScale() const {
    if (!parentT) return localScl;
    return Vector3::Scale(parentT->lossyScale(), localScl);
}

void Transform::SetPosition(Vector3 p) {
    localPos = parentT ? parentT->worldToLocalMatrix().MultiplyPoint3x4(p) : p;
    MarkDirty();
}

void Transform::SetRotation(Quaternion q) {
    // World rotation is parent * local, so the parent's inverse goes on the left; swapping the
    // factors would give a different rotation.
    localRot = (parentT ? Quaternion::Inverse(parentT->rotation()) * q : q).Normalized();
    MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parentT) {
        localPos = parentT->worldToLocalMatrix().MultiplyPoint3x4(p);
        localRot = (Quaternion::Inverse(parentT->rotation()) * q).Normalized();
    } else {
        localPos = p;
        localRot = q.Normalized();
    }
    MarkDirty();
}

void Transform::Translate(Vector3 delta, bool selfSpace) {
    SetPosition(position() + (selfSpace ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, bool selfSpace) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (selfSpace)
        SetLocalRotation(localRot * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, bool selfSpace) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    if (selfSpace)
        SetLocalRotation(localRot * r);
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 dir = worldTarget - position();
    // The limit is on the squared length, so a target within about 1e-6 units leaves the rotation
    // alone instead of deriving one from no direction.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds: " + std::to_string(index));
        return nullptr;
    }
    return children[index];
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parentT) t = t->parentT;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parentT)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parentT) return 0;
    auto it = std::find(parentT->children.begin(), parentT->children.end(), this);
    return static_cast<int>(it - parentT->children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parentT) return;
    auto& sib = parentT->children;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // The transform is already out of the list, so size() is the last valid slot: among four
    // siblings, the 4 passed by SetAsLastSibling becomes 3.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parentT) SetSiblingIndex(parentT->childCount());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // An empty path returns this transform. Among children with the same name the first one wins,
    // and a later one is not tried if the rest of the path is missing below it.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children)
            if (c->gameObject()->name == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentT) return;
    // IsChildOf also matches the transform itself. A loop in the parent links would keep root()
    // and the matrix rebuild from ever ending.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("SetParent refused: the new parent is inside the object's own hierarchy: " + gameObject()->name);
        return;
    }
    Vector3 wp{}, ws{};
    Quaternion wr;
    // Read while the old parent is still linked, because lossyScale walks the live links and a
    // dirty cache would be rebuilt through the new parent.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parentT) {
        auto& sib = parentT->children;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parentT = newParent;
    if (parentT) parentT->children.push_back(this);
    if (worldPositionStays) {
        if (parentT) {
            localPos = parentT->worldToLocalMatrix().MultiplyPoint3x4(wp);
            localRot = (Quaternion::Inverse(parentT->rotation()) * wr).Normalized();
            Vector3 ps = parentT->lossyScale();
            // A parent axis scaled to about zero cannot be divided out, so the world value is kept
            // as it is; otherwise world 6 under parent 2 gives local 3.
            auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
            localScl = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            localPos = wp;
            localRot = wr;
            localScl = ws;
        }
    }
    MarkDirty();
    // Comes last because it may move the subtree to another scene and run enable or disable
    // callbacks, which must find the links and pose settled.
    World::Get().OnParentChanged(*this);
}

void Transform::DetachChildren() {
    while (!children.empty()) children.back()->SetParent(nullptr, true);
}

}  // namespace engine
