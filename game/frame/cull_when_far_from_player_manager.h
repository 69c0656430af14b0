// CullWhenFarFromPlayerManager: switches off every registered object while it is farther
// from the player than the scene's render distance, and back on when the player comes
// near. Each object is a tiny sphere in an engine culling group measured from the
// player's body (PlayerBody; nothing is measured while there is none); the manager only
// reacts to band changes, and refreshes a fifth of the sphere positions each frame (only
// those that moved). Its list is emptied on every scene unload. Main thread only.
// Depends on the engine (culling group, scenes, camera), Singleton and PlayerBody.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/culling_group.h"
#include "engine/core/event.h"
#include "engine/core/scene_manager.h"
#include "game/frame/singleton.h"

namespace game {

class CullWhenFarFromPlayer;

class CullWhenFarFromPlayerManager : public Singleton<CullWhenFarFromPlayerManager> {
public:
    static constexpr int SLICE_COUNT = 5;
    static constexpr float CANVAS_RENDER_DISTANCE = 76.0f;
    static constexpr float CANVAS_RENDER_DISTANCE_TOP = 87.0f;
    static constexpr int MAX_OBJECTS = 32768;
    static constexpr float SPHERE_RADIUS = 0.01f;

    void Register(CullWhenFarFromPlayer& obj);
    void Unregister(CullWhenFarFromPlayer& obj);
    // 87 for the top-rated scene, 76 otherwise.
    void SetDistanceMode(bool isTop);

    CullWhenFarFromPlayerManager() = default;
    ~CullWhenFarFromPlayerManager() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The slots refreshed on a frame: [first, last) for `count` objects.
    static std::pair<int, int> RefreshSlice(int count, int frame);

    int RegisteredCount() const { return static_cast<int>(cullingObjects.size()); }
    CullWhenFarFromPlayer* ObjectAt(int slot) const;
    const engine::BoundingSphere& SphereAt(int slot) const { return allBoundingSpheres[static_cast<size_t>(slot)]; }
    const engine::CullingGroup& Group() const { return *cullingGroup; }

private:
    void OnStateChanged(const engine::CullingGroupEvent& e);
    void OnSceneUnloaded(engine::Scene scene);

    std::vector<engine::Ref<CullWhenFarFromPlayer>> cullingObjects;
    std::vector<engine::BoundingSphere> allBoundingSpheres;
    std::unique_ptr<engine::CullingGroup> cullingGroup;
    engine::Ref<engine::Object> currentCamera;
    engine::Ref<engine::Transform> currentPlayer;
    engine::Event<engine::Scene>::Id unloadSubscription = 0;
};

}  // namespace game
