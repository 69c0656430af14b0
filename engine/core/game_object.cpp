// GameObject: creation, components and activation (the work is done by the world).
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(std::string n) : Object(std::move(n)) {}

GameObject::~GameObject() {
    // Gives up the id before any component goes, so the registry slot is already empty while their
    // destructors run. The base destructor calls Unregister again, which returns at once because
    // the id is null by then.
    Unregister();
    // Components go before the object; the Transform (first) goes last.
    while (components.size() > 1) components.pop_back();
    components.clear();
}

GameObject* GameObject::Create(std::string name) {
    return World::Get().CreateObject(std::move(name), World::Get().activeScene, nullptr);
}

GameObject* GameObject::Create(std::string name, Scene scene) {
    World& w = World::Get();
    World::SceneData* s = w.FindScene(scene.handle());
    // An unknown or unloaded scene does not fail the call: the object is still made, in the active
    // scene, and the log entry is the only sign of it.
    if (!s || !s->loaded) {
        Log::Error("GameObject::Create: the scene is not loaded, using the active scene for " + name);
        return w.CreateObject(std::move(name), w.activeScene, nullptr);
    }
    return w.CreateObject(std::move(name), scene.handle(), nullptr);
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World& w = World::Get();
    return w.CreateObject(std::move(name), parent ? parent->gameObject()->sceneHandle : w.activeScene, parent);
}

void GameObject::SetActive(bool value) {
    // Compares the object's own flag, not the hierarchy's: SetActive(true) under an inactive
    // parent does nothing when the own flag is already true.
    if (activeSelfFlag == value) return;
    World::Get().SetActive(*this, value);
}

Scene GameObject::scene() const { return Scene(sceneHandle); }

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    // The template overload rejects Transform at compile time, but a component arriving through a
    // base pointer can only be checked here. A refused component is destroyed along with the
    // parameter.
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("AddComponent refused: " + name + " already has a Transform");
        return nullptr;
    }
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

// The owner, the list entry and the new version are all in place before the world is told, so code
// run from that call can already find the component and sees older caches as stale.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner = this;
    components.push_back(std::move(c));
    ++componentsVersion;
    World::Get().OnComponentAttached(*raw);
}

std::vector<Component*> GameObject::AllComponents() const {
    std::vector<Component*> out;
    out.reserve(components.size());
    for (const auto& c : components) out.push_back(c.get());
    return out;
}

// Scans the world's list from the front, so the earliest entry wins among equal names and the cost
// grows with the number of objects.
GameObject* GameObject::Find(std::string_view name) {
    for (const auto& go : World::Get().objects)
        if (!go->destroying && go->activeInHierarchyFlag && go->name == name) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    for (const auto& go : World::Get().objects)
        if (!go->destroying && go->activeInHierarchyFlag && go->tag == t) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    for (const auto& go : World::Get().objects)
        if (!go->destroying && go->activeInHierarchyFlag && go->tag == t) out.push_back(go.get());
    return out;
}

// A component stands for the object that owns it, and an unattached one ends at the null test. The
// root is what moves, because a child must stay in its parent's scene.
void DontDestroyOnLoad(Object* obj) {
    if (!obj) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (!go) return;  // assets live for the run anyway
    GameObject* root = go->transform()->root()->gameObject();
    World& w = World::Get();
    w.MoveToScene(*root, w.dontDestroyScene);
}

}  // namespace engine
