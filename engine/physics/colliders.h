// The collider shapes: box, sphere, capsule and triangle mesh. Sizes are in the object's
// local units; the object's world scale multiplies them (a sphere takes the largest
// axis, a capsule the largest of its two cross axes for its radius). Depends on
// collider.h.
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Clonable<BoxCollider, Collider> {
public:
    Vector3 center() const { return centerValue; }
    Vector3 size() const { return sizeValue; }
    void SetCenter(Vector3 c);
    void SetSize(Vector3 s);
    void BuildShape(detail::ShapeBuild& out, Vector3 scale) const override;
    Vector3 LocalCenter() const override { return centerValue; }

private:
    Vector3 centerValue{};
    Vector3 sizeValue{1, 1, 1};
};

class SphereCollider : public Clonable<SphereCollider, Collider> {
public:
    Vector3 center() const { return centerValue; }
    float radius() const { return radiusValue; }
    void SetCenter(Vector3 c);
    void SetRadius(float r);
    void BuildShape(detail::ShapeBuild& out, Vector3 scale) const override;
    Vector3 LocalCenter() const override { return centerValue; }

private:
    Vector3 centerValue{};
    float radiusValue = 0.5f;
};

// A capsule: a cylinder capped with two half spheres; `height` is the whole length,
// caps included (never less than twice the radius), along the axis `direction`
// (0 = x, 1 = y, 2 = z).
class CapsuleCollider : public Clonable<CapsuleCollider, Collider> {
public:
    Vector3 center() const { return centerValue; }
    float radius() const { return radiusValue; }
    float height() const { return heightValue; }
    int direction() const { return directionValue; }
    void SetCenter(Vector3 c);
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
    void BuildShape(detail::ShapeBuild& out, Vector3 scale) const override;
    Vector3 LocalCenter() const override { return centerValue; }

private:
    Vector3 centerValue{};
    float radiusValue = 0.5f;
    float heightValue = 2.0f;
    int directionValue = 1;
};

// A triangle mesh: `vertices` in local units, `triangles` three indices per triangle
// (front faces wind clockwise seen from the front, as the renderer's meshes do; rays
// hit front faces only). With `convex` the hull of the vertices is used instead, which
// is what a moving rigid body needs (a body's mesh is always taken as its hull).
class MeshCollider : public Clonable<MeshCollider, Collider> {
public:
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& vertices() const { return verts; }
    const std::vector<int>& triangles() const { return tris; }
    bool convex() const { return convexValue; }
    void SetConvex(bool value);
    void BuildShape(detail::ShapeBuild& out, Vector3 scale) const override;

private:
    std::vector<Vector3> verts;
    std::vector<int> tris;
    bool convexValue = false;
};

}  // namespace engine
