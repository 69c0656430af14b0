// InstantiateManager: clones queued template objects at most one per frame, oldest
// first, so heavy templates never make one frame slow. Each clone is activated (templates
// may be stored inactive) and handed to the request's callback. Main thread only.
// Depends on the engine's object model and Singleton.
#pragma once

#include <deque>
#include <functional>

#include "engine/core/game_object.h"
#include "game/frame/singleton.h"

namespace game {

struct InstantiateRequest {
    engine::Ref<engine::GameObject> templateObject;
    engine::Vector3 pos;
    engine::Quaternion rotation;
    engine::Ref<engine::Transform> parent;
    std::function<void(engine::GameObject*)> onComplete;
};

class InstantiateManager : public Singleton<InstantiateManager> {
public:
    void Request(engine::GameObject& templateObject, engine::Vector3 position, engine::Quaternion rotation,
                 std::function<void(engine::GameObject*)> onComplete = {});
    void Request(engine::GameObject& templateObject, engine::Transform& parent,
                 std::function<void(engine::GameObject*)> onComplete = {});

    void Update() override;

    size_t PendingCount() const { return toInstantiate.size(); }

private:
    std::deque<InstantiateRequest> toInstantiate;
    int lastInstantiateFrame = 0;
};

}  // namespace game
