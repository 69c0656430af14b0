// ResourceManager: the game's cache in front of the engine's resource store. Loads are
// cached by path alone (whatever type was asked for); an absent result is cached too,
// but by default a later synchronous load retries the store. Asynchronous loads of one
// path that overlap share one store load and answer every caller, in order, with the
// same asset. Template objects (engine Resources templates) are cloned with
// InstantiateTemplate. The cache lives for the whole run. Main thread only.
// Depends on the engine's resources and object model, and on Singleton.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "game/frame/singleton.h"

namespace game {

class ResourceManager : public Singleton<ResourceManager> {
public:
    using AssetAction = std::function<void(engine::AssetPtr)>;

    static engine::AssetPtr LoadResource(const std::string& path) { return LoadResource<engine::Object>(path, false); }
    template <class T>
    static std::shared_ptr<T> LoadResource(const std::string& path, bool cacheNullResources = false);

    // The template object at `path` (cached like any asset), or nullptr.
    static engine::GameObject* LoadTemplate(const std::string& path);

    // Clones the template at `path` at a world pose, with no parent; nullptr when the
    // template is absent.
    static engine::GameObject* InstantiateTemplate(const std::string& path, engine::Vector3 position,
                                                   engine::Quaternion rotation = engine::Quaternion::Identity());
    // As above, then the clone's T; a clone without one is destroyed and nullptr returned.
    template <class T>
    static T* InstantiateTemplate(const std::string& path, engine::Vector3 position,
                                  engine::Quaternion rotation = engine::Quaternion::Identity());
    template <class T>
    static T* InstantiateTemplate(const engine::GameObject& templateObject, engine::Vector3 position,
                                  engine::Quaternion rotation = engine::Quaternion::Identity());

    // Loads `path` over frames on this manager's object and calls `action` with the asset
    // (possibly absent); at once when the path is already cached.
    void LoadResourceAsync(const std::string& path);
    void LoadResourceAsync(const std::string& path, AssetAction action);

    // Visible for tests: paths with an asynchronous load in flight.
    static bool HasPendingActions(const std::string& path) { return actionsForPath.count(path) != 0; }
    static bool IsCached(const std::string& path) { return resources.count(path) != 0; }
    // Forgets the cache (a new run; tests).
    static void ClearCache();

private:
    static engine::Routine LoadRoutine(std::string path, AssetAction action);
    // The cache belongs to one run of the engine: a new engine (a test's) starts empty.
    static void EnsureCurrentRun();
    static inline int cacheRun = 0;
    template <class T>
    static T* TakeComponent(engine::GameObject* clone);

    static inline std::map<std::string, engine::AssetPtr> resources;
    static inline const AssetAction nothing = [](engine::AssetPtr) {};
    static inline std::map<std::string, std::vector<AssetAction>> actionsForPath;
};

template <class T>
std::shared_ptr<T> ResourceManager::LoadResource(const std::string& path, bool cacheNullResources) {
    EnsureCurrentRun();
    auto it = resources.find(path);
    if (it != resources.end()) {
        if (it->second || cacheNullResources) return std::dynamic_pointer_cast<T>(it->second);
        std::shared_ptr<T> fresh = engine::Resources::Load<T>(path);
        it->second = fresh;
        return fresh;
    }
    std::shared_ptr<T> loaded = engine::Resources::Load<T>(path);
    resources[path] = loaded;
    return loaded;
}

template <class T>
T* ResourceManager::TakeComponent(engine::GameObject* clone) {
    if (!clone) return nullptr;
    T* c = clone->GetComponent<T>();
    if (!c) {
        engine::Object::Destroy(clone);
        return nullptr;
    }
    return c;
}

template <class T>
T* ResourceManager::InstantiateTemplate(const std::string& path, engine::Vector3 position,
                                        engine::Quaternion rotation) {
    return TakeComponent<T>(InstantiateTemplate(path, position, rotation));
}

template <class T>
T* ResourceManager::InstantiateTemplate(const engine::GameObject& templateObject, engine::Vector3 position,
                                        engine::Quaternion rotation) {
    return TakeComponent<T>(engine::Object::Instantiate(templateObject, position, rotation));
}

}  // namespace game
