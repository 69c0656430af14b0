// CullWhenFarFromPlayerManager: registration, slice refresh and band reactions.
#include "game/frame/cull_when_far_from_player_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/frame/cull_when_far_from_player.h"
#include "game/frame/player_body.h"

namespace game {

void CullWhenFarFromPlayerManager::Awake() {
    cullingObjects.reserve(64);
    // Allocated at full size once, because the culling group is handed a raw pointer to this
    // storage. Growing the vector later could move it and leave that pointer dangling.
    allBoundingSpheres.assign(MAX_OBJECTS, engine::BoundingSphere{});
    cullingGroup = std::make_unique<engine::CullingGroup>();
    cullingGroup->SetBoundingSpheres(allBoundingSpheres.data(), MAX_OBJECTS);
    cullingGroup->SetBoundingSphereCount(0);
    // One distance makes two bands: index 0 is near and anything higher is far, which is why the
    // code below tests for 0.
    cullingGroup->SetBoundingDistances({CANVAS_RENDER_DISTANCE});
    cullingGroup->onStateChanged = [this](const engine::CullingGroupEvent& e) { OnStateChanged(e); };
}

void CullWhenFarFromPlayerManager::OnEnable() {
    unloadSubscription = engine::SceneManager::sceneUnloaded().Add(engine::Ref<engine::Component>(this),
                                                                    [this](engine::Scene s) { OnSceneUnloaded(s); });
}

void CullWhenFarFromPlayerManager::OnDisable() {
    engine::SceneManager::sceneUnloaded().Remove(unloadSubscription);
    unloadSubscription = 0;
}

// Keeps the rule the whole class rests on: an object's index in cullingObjects is also its
// sphere's index. There is no check for duplicates, so each object must register only once.
void CullWhenFarFromPlayerManager::Register(CullWhenFarFromPlayer& obj) {
    int slot = RegisteredCount();
    if (slot >= MAX_OBJECTS) {
        engine::Log::Error("Too many culled objects; not culling " + obj.gameObject()->name);
        return;
    }
    engine::Transform* t = obj.mainT ? obj.mainT.Get() : obj.transform();
    allBoundingSpheres[static_cast<size_t>(slot)] = {t->position(), SPHERE_RADIUS};
    // The count has to include the new slot before its distance is asked for.
    cullingGroup->SetBoundingSphereCount(slot + 1);
    // The object gets its starting state here, since later switching reacts only to a change of
    // band.
    obj.SetNearPlayer(cullingGroup->GetDistance(slot) == 0);
    cullingObjects.emplace_back(obj);
}

void CullWhenFarFromPlayerManager::Unregister(CullWhenFarFromPlayer& obj) {
    auto it = std::find_if(cullingObjects.begin(), cullingObjects.end(),
                           [&](const engine::Ref<CullWhenFarFromPlayer>& r) { return r.Get() == &obj; });
    if (it == cullingObjects.end()) return;
    size_t slot = static_cast<size_t>(it - cullingObjects.begin());
    cullingObjects.erase(it);
    // Closes the gap so spheres and objects stay aligned. Removing slot 1 of 5 leaves 4 objects,
    // and spheres 2 to 4 move down to 1 to 3.
    std::move(allBoundingSpheres.begin() + static_cast<long>(slot) + 1,
              allBoundingSpheres.begin() + static_cast<long>(cullingObjects.size()) + 1,
              allBoundingSpheres.begin() + static_cast<long>(slot));
    cullingGroup->SetBoundingSphereCount(RegisteredCount());
}

void CullWhenFarFromPlayerManager::SetDistanceMode(bool isTop) {
    // Still a single distance, so band 0 keeps meaning near in both modes.
    cullingGroup->SetBoundingDistances({isTop ? CANVAS_RENDER_DISTANCE_TOP : CANVAS_RENDER_DISTANCE});
}

std::pair<int, int> CullWhenFarFromPlayerManager::RefreshSlice(int count, int frame) {
    // Rounded up so that five slices cover every slot. With 12 objects k is 3, and frame 7
    // refreshes slots 6 to 8.
    int k = (count + SLICE_COUNT - 1) / SLICE_COUNT;
    // The double remainder keeps the slice number from 0 to 4 even for a negative frame: -1 gives
    // 4.
    int start = k * (((frame % SLICE_COUNT) + SLICE_COUNT) % SLICE_COUNT);
    int end = std::min(start + k, count);
    // Start can lie past the end for small counts. With 6 objects k is 2 and the last slice would
    // start at 8; clamped to 6 it is an empty range.
    return {std::min(start, count), end};
}

CullWhenFarFromPlayerManager::~CullWhenFarFromPlayerManager() = default;

CullWhenFarFromPlayer* CullWhenFarFromPlayerManager::ObjectAt(int slot) const {
    // Null means either a slot out of range or an object that has since been destroyed.
    if (slot < 0 || slot >= RegisteredCount()) return nullptr;
    return cullingObjects[static_cast<size_t>(slot)].Get();
}

void CullWhenFarFromPlayerManager::Update() {
    engine::Camera* cam = engine::Camera::main();
    if (cam != currentCamera.Get()) {
        currentCamera = engine::Ref<engine::Object>(cam);
        cullingGroup->SetTargetCamera(cam);
    }
    engine::Transform* player = PlayerBody::Current();
    if (player != currentPlayer.Get()) {
        currentPlayer = engine::Ref<engine::Transform>(player);
        cullingGroup->SetDistanceReferencePoint(player);
    }
    // A moved object's sphere can lag by up to five frames. Switched-off objects are visited too,
    // so one that moves while hidden can still be found near again.
    auto [first, last] = RefreshSlice(RegisteredCount(), engine::Time::frameCount());
    for (int i = first; i < last; ++i) {
        CullWhenFarFromPlayer* obj = cullingObjects[static_cast<size_t>(i)].Get();
        if (!obj) continue;
        engine::Transform* t = obj->mainT.Get();
        if (!t || !t->hasChanged) continue;
        allBoundingSpheres[static_cast<size_t>(i)].position = t->position();
        // Cleared so the next visit copies the position only after another move. Other code
        // reading the same flag on this transform will find it reset.
        t->hasChanged = false;
    }
}

void CullWhenFarFromPlayerManager::OnStateChanged(const engine::CullingGroupEvent& e) {
    if (e.index >= RegisteredCount()) {
        engine::Log::Error("Out of Index: " + std::to_string(e.index) + " Count: " + std::to_string(RegisteredCount()));
        return;
    }
    // Only a change of band matters; without one the object already has the right state.
    if (e.currentDistance == e.previousDistance) return;
    CullWhenFarFromPlayer* obj = cullingObjects[static_cast<size_t>(e.index)].Get();
    if (!obj) return;  // destroyed without leaving (its scene is going away)
    obj->SetNearPlayer(e.currentDistance == 0);
}

void CullWhenFarFromPlayerManager::OnSceneUnloaded(engine::Scene) {
    // The list and the sphere count are emptied together, so no sphere is left without an object
    // behind its index.
    cullingObjects.clear();
    cullingGroup->SetBoundingSphereCount(0);
}

}  // namespace game
