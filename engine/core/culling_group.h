// Distance bands for many points at once. A CullingGroup holds an array of bounding
// spheres (owned by the caller, like a view), a count of spheres in use, a sorted list
// of distance boundaries and a reference point (a transform, or a fixed position). Once
// per frame, just before rendering (see engine.h, stage 7), every live group measures
// each sphere in use from the reference point (centre distance minus radius) and puts it
// in band i, the number of boundaries it lies beyond (exactly on a boundary counts as
// inside). For every sphere whose band changed, onStateChanged is raised with the slot
// index and the previous and current bands. A new slot starts in band 0. Without a
// reference point nothing is measured. Visibility is not computed here (every sphere
// reads as visible); the target camera is kept for callers that want it.
// Main thread only. Depends on the object model and engine/math.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace engine {

struct BoundingSphere {
    Vector3 position;
    float radius = 0.0f;
};

struct CullingGroupEvent {
    int index = 0;
    int previousDistance = 0;
    int currentDistance = 0;
    bool isVisible = true;
    bool wasVisible = true;
};

class CullingGroup {
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // `spheres` must stay valid (and hold `capacity` entries) while the group uses it.
    void SetBoundingSpheres(BoundingSphere* spheres, int capacity);
    // Clamped to 0..capacity. Slots no longer in use forget their band.
    void SetBoundingSphereCount(int count);
    int boundingSphereCount() const { return count; }
    // Sorted ascending on the way in.
    void SetBoundingDistances(std::vector<float> distances);
    const std::vector<float>& boundingDistances() const { return boundaries; }
    void SetDistanceReferencePoint(Transform* reference);
    void SetDistanceReferencePoint(Vector3 point);
    void SetTargetCamera(Object* camera) { targetCamera = Ref<Object>(camera); }
    Object* targetCamera_() const { return targetCamera.Get(); }

    // The band of `index` at the last evaluation (0 for a slot never evaluated).
    int GetDistance(int index) const;
    bool IsVisible(int index) const { return index >= 0 && index < count; }

    std::function<void(const CullingGroupEvent&)> onStateChanged;
    bool enabled = true;

    // Measures every sphere now and raises the changes (the engine calls it each frame).
    void Evaluate();
    // Every live group, in creation order (engine use).
    static void EvaluateAll();
    static size_t LiveCount();

private:
    int BandOf(float distance) const;
    BoundingSphere* spheres = nullptr;
    int capacity = 0;
    int count = 0;
    std::vector<float> boundaries;
    std::vector<uint8_t> bands;
    Ref<Transform> referenceTransform;
    Vector3 referencePoint{};
    bool hasReferencePoint = false;
    Ref<Object> targetCamera;
};

}  // namespace engine
