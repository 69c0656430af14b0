// Distance-band evaluation for culling groups.
#include "engine/core/culling_group.h"

#include <algorithm>

namespace engine {

namespace {
// Sorts bounding spheres into distance bands and reports the changes. Each group joins a shared
// list when constructed and leaves it when destroyed, and EvaluateAll walks that list. Evaluate
// does nothing until spheres and a reference point are set; it compares each sphere's new band
// with the stored one and raises the events after the loop.
std::vector<CullingGroup*>& Groups() {
    static std::vector<CullingGroup*> g;
    return g;
}
}  // namespace

CullingGroup::CullingGroup() { Groups().push_back(this); }

CullingGroup::~CullingGroup() {
    auto& g = Groups();
    g.erase(std::remove(g.begin(), g.end(), this), g.end());
}

void CullingGroup::SetBoundingSpheres(BoundingSphere* s, int cap) {
    spheres = s;
    capacity = s ? std::max(0, cap) : 0;
    // Every band returns to 0, so a sphere beyond the first boundary is reported again at the next
    // evaluation, even if the same array is passed.
    bands.assign(static_cast<size_t>(capacity), 0);
    count = std::min(count, capacity);
}

void CullingGroup::SetBoundingSphereCount(int n) {
    n = std::clamp(n, 0, capacity);
    for (int i = n; i < count; ++i) bands[static_cast<size_t>(i)] = 0;
    count = n;
}

void CullingGroup::SetBoundingDistances(std::vector<float> distances) {
    std::sort(distances.begin(), distances.end());
    boundaries = std::move(distances);
}

void CullingGroup::SetDistanceReferencePoint(Transform* reference) {
    referenceTransform = Ref<Transform>(reference);
    // Otherwise a destroyed transform would make Evaluate fall back to an older fixed point
    // instead of measuring nothing.
    hasReferencePoint = false;
}

void CullingGroup::SetDistanceReferencePoint(Vector3 point) {
    referenceTransform.Reset();
    referencePoint = point;
    hasReferencePoint = true;
}

int CullingGroup::GetDistance(int index) const {
    if (index < 0 || index >= capacity) return 0;
    return bands[static_cast<size_t>(index)];
}

int CullingGroup::BandOf(float distance) const {
    // With boundaries 10 and 20, a sphere of radius 1 centred 16 away measures 15 and gets band 1.
    int band = 0;
    for (float b : boundaries)
        if (distance > b) ++band;
    return band;
}

void CullingGroup::Evaluate() {
    if (!enabled || !spheres) return;
    Vector3 ref;
    if (Transform* t = referenceTransform.Get())
        ref = t->position();
    else if (hasReferencePoint)
        ref = referencePoint;
    else
        return;
    // Collect first: a handler may change the count or the spheres.
    std::vector<CullingGroupEvent> changes;
    for (int i = 0; i < count; ++i) {
        const BoundingSphere& s = spheres[i];
        int band = BandOf(Vector3::Distance(s.position, ref) - s.radius);
        uint8_t& stored = bands[static_cast<size_t>(i)];
        if (band != stored) {
            changes.push_back({i, stored, band, true, true});
            stored = static_cast<uint8_t>(std::min(band, 255));
        }
    }
    if (!onStateChanged) return;
    for (const auto& e : changes) onStateChanged(e);
}

void CullingGroup::EvaluateAll() {
    std::vector<CullingGroup*> snapshot = Groups();
    // A handler may destroy a group that comes later in the snapshot, so each pointer is looked up
    // in the live list before use.
    for (CullingGroup* g : snapshot)
        if (std::find(Groups().begin(), Groups().end(), g) != Groups().end()) g->Evaluate();
}

size_t CullingGroup::LiveCount() { return Groups().size(); }

}  // namespace engine
