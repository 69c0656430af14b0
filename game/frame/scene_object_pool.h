// SceneObjectPool<T>: reuses cloned components instead of cloning and destroying them.
// Free items are parked, inactive, under a container transform; the most recently
// returned item is handed out first. The pool only grows. It is a plain object owned by
// its user, not a component. Main thread only. Depends on the engine's object model.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

namespace game {

template <class T>
class SceneObjectPool {
public:
    SceneObjectPool(T& templateItem, engine::Transform& freeItemContainer)
        : m_Template(templateItem), m_FreeItemContainer(freeItemContainer) {}

    // A free item (activated, moved under `parent` keeping its local pose), or a new clone.
    T* GetItem(engine::Transform* parent) {
        ++count;
        while (!freeItems.empty()) {
            engine::Ref<T> item = freeItems.back();
            freeItems.pop_back();
            // An item destroyed behind the pool's back (say, with its container) is
            // skipped rather than handed out.
            if (!item) continue;
            item->gameObject()->SetActive(true);
            item->transform()->SetParent(parent, false);
            return item.Get();
        }
        return CreateItem(parent);
    }

    // Takes an item back: deactivated and parked under the container, local pose kept.
    void DisposeItem(T& item) {
        --count;
        item.gameObject()->SetActive(false);
        item.transform()->SetParent(m_FreeItemContainer.Get(), false);
        freeItems.push_back(engine::Ref<T>(item));
    }

    // Items handed out and not yet returned.
    int Count() const { return count; }
    size_t FreeCount() const { return freeItems.size(); }

private:
    T* CreateItem(engine::Transform* parent) {
        T* tmpl = m_Template.Get();
        if (!tmpl) {
            engine::Log::Error("SceneObjectPool: the template has been destroyed");
            return nullptr;
        }
        return engine::Object::Instantiate(*tmpl, parent, false);
    }

    engine::Ref<T> m_Template;
    engine::Ref<engine::Transform> m_FreeItemContainer;
    std::vector<engine::Ref<T>> freeItems;
    int count = 0;
};

}  // namespace game
