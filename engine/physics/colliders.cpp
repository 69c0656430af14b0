// Shapes of the box, sphere, capsule and mesh colliders.
#include "engine/physics/colliders.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine {

// Turns stored sizes into Bullet shapes. Each setter stores its value, tidied where the shape
// needs it, and then calls ShapeChanged; BuildShape reads those fields together with the world
// scale and hands a new shape over through `out`. Centres are not baked into the shapes but are
// reported separately through LocalCenter.
void BoxCollider::SetCenter(Vector3 c) { centerValue = c; ShapeChanged(); }
void BoxCollider::SetSize(Vector3 s) { sizeValue = s; ShapeChanged(); }
void BoxCollider::BuildShape(detail::ShapeBuild& out, Vector3 scale) const {
    Vector3 half = Vector3::Scale(sizeValue, scale) * 0.5f;
    // Half extents must not be negative, so a size of -2 at scale 1 gives 1 rather than -1.
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet's default margin would round the corners and grow small boxes.
    box->setMargin(std::min({0.004f, half.x, half.y, half.z}));
    out.shape = std::move(box);
}

void SphereCollider::SetCenter(Vector3 c) { centerValue = c; ShapeChanged(); }
void SphereCollider::SetRadius(float r) { radiusValue = std::fabs(r); ShapeChanged(); }
void SphereCollider::BuildShape(detail::ShapeBuild& out, Vector3 scale) const {
    // A sphere cannot stretch per axis: radius 0.5 at scale (1, 3, 2) becomes 1.5.
    float s = std::max({scale.x, scale.y, scale.z});
    out.shape = std::make_unique<btSphereShape>(radiusValue * s);
}

void CapsuleCollider::SetCenter(Vector3 c) { centerValue = c; ShapeChanged(); }
void CapsuleCollider::SetRadius(float r) { radiusValue = std::fabs(r); ShapeChanged(); }
void CapsuleCollider::SetHeight(float h) { heightValue = std::fabs(h); ShapeChanged(); }
// The axis indexes into the scale in BuildShape, so it has to stay within 0 to 2.
void CapsuleCollider::SetDirection(int axis) { directionValue = std::clamp(axis, 0, 2); ShapeChanged(); }
void CapsuleCollider::BuildShape(detail::ShapeBuild& out, Vector3 scale) const {
    float axisScale = scale[directionValue];
    // The modulo picks the two other axes: direction 1 gives 2 and 0.
    float crossScale = std::max(scale[(directionValue + 1) % 3], scale[(directionValue + 2) % 3]);
    float r = radiusValue * crossScale;
    // A capsule shorter than its caps becomes a sphere: radius 0.5 and height 0.6 give h = 1 and a
    // cylinder of 0.
    float h = std::max(heightValue * axisScale, 2 * r);
    float cylinder = h - 2 * r;
    switch (directionValue) {
        case 0: out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder); break;
        case 2: out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder); break;
        default: out.shape = std::make_unique<btCapsuleShape>(r, cylinder); break;
    }
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    verts = std::move(vertices);
    tris = std::move(triangles);
    // Drops a trailing partial triangle, so 8 indices become 6.
    tris.resize(tris.size() - tris.size() % 3);
    ShapeChanged();
}
void MeshCollider::SetConvex(bool value) { convexValue = value; ShapeChanged(); }

namespace {
struct MeshData {
    std::vector<btScalar> positions;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};
}  // namespace

void MeshCollider::BuildShape(detail::ShapeBuild& out, Vector3 scale) const {
    // Leaves `out.shape` unset when there are no vertices.
    if (verts.empty()) return;
    bool asHull = convexValue || attachedRigidbody() != nullptr;
    if (asHull || tris.empty()) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which then runs once after the last point.
        for (Vector3 v : verts) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.004f);
        out.shape = std::move(hull);
        return;
    }
    // Bullet's index array and mesh shape only point at these buffers, so they must outlive the
    // shape; `keepAlive` shares that ownership.
    auto data = std::make_shared<MeshData>();
    data->positions.reserve(verts.size() * 3);
    for (Vector3 v : verts) {
        Vector3 s = Vector3::Scale(v, scale);
        data->positions.insert(data->positions.end(), {s.x, s.y, s.z});
    }
    // An out-of-range index is moved to the nearest valid vertex, so Bullet never reads outside
    // `positions`. The early return above guarantees at least one vertex.
    for (int i : tris) data->indices.push_back(std::clamp(i, 0, int(verts.size()) - 1));
    data->array = std::make_unique<btTriangleIndexVertexArray>(
        int(data->indices.size() / 3), data->indices.data(), int(3 * sizeof(int)), int(verts.size()),
        data->positions.data(), int(3 * sizeof(btScalar)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
    out.keepAlive = data;
}

}  // namespace engine
