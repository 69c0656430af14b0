// Scene objects. A GameObject has a name, a layer (0..31, see layer_mask.h), a tag, an
// active flag and a Transform, and owns its components. It belongs to one scene; a
// child always lives in its parent's scene. Objects are created into the active scene
// (or a given scene, or under a parent) and destroyed with Object::Destroy, which is
// deferred to the end of the frame. Activation follows the hierarchy: an object is
// active in the hierarchy when it and all its parents are active; becoming so runs
// Awake (the first time) and OnEnable on its enabled components, children included.
// Main thread only. Depends on the rest of the object model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject final : public Object {
public:
    // A new, active object at the origin of the active scene (or of `scene`, or as a
    // child of `parent` with an identity local pose).
    static GameObject* Create(std::string name = "GameObject");
    static GameObject* Create(std::string name, Scene scene);
    static GameObject* Create(std::string name, Transform* parent);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    int layer = 0;
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeSelfFlag; }
    bool activeInHierarchy() const { return activeInHierarchyFlag; }
    void SetActive(bool value);

    Transform* transform() const { return transformPtr; }
    Scene scene() const;
    // True once Destroy was called on this object (or a parent), before it is gone.
    bool IsDestroying() const { return destroying; }

    // Adds a component built from `args`. Awake and OnEnable run at once if the object is
    // active in the hierarchy. Adding a second Transform is refused (returns nullptr).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Attaches an already built component (Instantiate uses this for clones).
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const { out = GetComponent<T>(); return out != nullptr; }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying) out.push_back(t);
        return out;
    }
    // Depth first, this object first. Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its parents upwards.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Every component, the Transform first, including ones waiting to be destroyed.
    std::vector<Component*> AllComponents() const;
    // Changes whenever a component is added or starts going away: a cache of what an
    // object's components are may keep it while this stays the same.
    uint64_t componentListVersion() const { return componentsVersion; }

    // The first active object named `name` in the loaded scenes, or nullptr.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Component;
    friend class Transform;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);

    std::vector<std::unique_ptr<Component>> components;
    Transform* transformPtr = nullptr;
    int sceneHandle = 0;
    bool activeSelfFlag = true;
    bool activeInHierarchyFlag = true;
    bool destroying = false;
    uint64_t componentsVersion = 0;
    size_t worldIndex = 0;
    uint64_t teardownPass = 0;  // the world's destruction pass that last reached this object
};

// Moves a root object (the root of the given object) into the scene kept across loads.
void DontDestroyOnLoad(Object* obj);

// Every active and enabled component of type T in the loaded scenes (with
// includeInactive, every one), in creation order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

// ---- implementation details below ----

namespace detail {
// Every object of every loaded scene (DontDestroyOnLoad included), creation order.
const std::vector<std::unique_ptr<GameObject>>& AllObjects();
GameObject* CloneHierarchy(const GameObject& original, Transform* parent, bool worldPositionStays,
                           const Vector3* position, const Quaternion* rotation, RefRemap& remap);
}  // namespace detail

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transformPtr->Children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transformPtr->Children())
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transformPtr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return owner ? owner->GetComponent<T>() : nullptr; }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner ? owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner ? owner->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner ? owner->GetComponents<T>() : std::vector<T*>{};
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (const auto& go : detail::AllObjects()) {
        if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (T* c : go->GetComponents<T>())
            if (includeInactive || c->enabled()) out.push_back(c);
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (const auto& go : detail::AllObjects()) {
        if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (T* c : go->GetComponents<T>())
            if (includeInactive || c->enabled()) return c;
    }
    return nullptr;
}

template <class T>
T* Object::Instantiate(const T& original) {
    return Instantiate(original, static_cast<Transform*>(nullptr), false);
}

template <class T>
T* Object::Instantiate(const T& original, Transform* parent, bool worldPositionStays) {
    static_assert(std::is_base_of_v<Component, T>, "Instantiate clones GameObjects or components");
    const GameObject* go = original.gameObject();
    if (!go) { Log::Error("Instantiate: the component is not attached to an object"); return nullptr; }
    RefRemap remap;
    GameObject* clone = detail::CloneHierarchy(*go, parent, worldPositionStays, nullptr, nullptr, remap);
    return clone ? static_cast<T*>(remap.Find(original.GetObjectId())) : nullptr;
}

template <class T>
T* Object::Instantiate(const T& original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    static_assert(std::is_base_of_v<Component, T>, "Instantiate clones GameObjects or components");
    const GameObject* go = original.gameObject();
    if (!go) { Log::Error("Instantiate: the component is not attached to an object"); return nullptr; }
    RefRemap remap;
    GameObject* clone = detail::CloneHierarchy(*go, parent, false, &position, &rotation, remap);
    return clone ? static_cast<T*>(remap.Find(original.GetObjectId())) : nullptr;
}

}  // namespace engine
