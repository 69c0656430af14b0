// InstantiateManager: one clone per frame from the queue.
#include "game/frame/instantiate_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace game {

void InstantiateManager::Request(engine::GameObject& templateObject, engine::Vector3 position,
                                 engine::Quaternion rotation, std::function<void(engine::GameObject*)> onComplete) {
    toInstantiate.push_back({engine::Ref<engine::GameObject>(templateObject), position, rotation, {},
                             std::move(onComplete)});
}

void InstantiateManager::Request(engine::GameObject& templateObject, engine::Transform& parent,
                                 std::function<void(engine::GameObject*)> onComplete) {
    // Position and rotation are never read for a request with a live parent; should the
    // parent be gone by its turn, the clone lands at the origin with no rotation.
    toInstantiate.push_back({engine::Ref<engine::GameObject>(templateObject), engine::Vector3{},
                             engine::Quaternion::Identity(), engine::Ref<engine::Transform>(parent),
                             std::move(onComplete)});
}

void InstantiateManager::Update() {
    int frame = engine::Time::frameCount();
    if (lastInstantiateFrame >= frame || toInstantiate.empty()) return;
    lastInstantiateFrame = frame;
    InstantiateRequest request = std::move(toInstantiate.front());
    toInstantiate.pop_front();
    engine::GameObject* tmpl = request.templateObject.Get();
    if (!tmpl) {
        engine::Log::Warning("InstantiateManager: the template was destroyed before its turn");
        return;
    }
    engine::GameObject* clone;
    if (engine::Transform* parent = request.parent.Get()) {
        clone = engine::Object::Instantiate(*tmpl, parent, false);
    } else {
        clone = engine::Object::Instantiate(*tmpl);
        clone->transform()->SetPositionAndRotation(request.pos, request.rotation);
    }
    clone->SetActive(true);
    if (request.onComplete) request.onComplete(clone);
}

}  // namespace game
