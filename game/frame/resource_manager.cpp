// ResourceManager: template loads and the merged asynchronous load routine.
#include "game/frame/resource_manager.h"

#include "engine/core/log.h"

namespace game {

using engine::AssetPtr;

engine::GameObject* ResourceManager::LoadTemplate(const std::string& path) {
    // Passing false keeps a cached absence from sticking: a template registered after a failed
    // lookup is found by the next call.
    auto t = LoadResource<engine::TemplateAsset>(path, false);
    return t ? t->get() : nullptr;
}

engine::GameObject* ResourceManager::InstantiateTemplate(const std::string& path, engine::Vector3 position,
                                                         engine::Quaternion rotation) {
    engine::GameObject* tmpl = LoadTemplate(path);
    if (!tmpl) return nullptr;
    engine::GameObject* clone = engine::Object::Instantiate(*tmpl, position, rotation);
    // Templates are kept inactive so nothing of theirs runs; a clone is live.
    if (clone) clone->SetActive(true);
    return clone;
}

void ResourceManager::LoadResourceAsync(const std::string& path) { LoadResourceAsync(path, nothing); }

void ResourceManager::LoadResourceAsync(const std::string& path, AssetAction action) {
    (void)StartRoutine(LoadRoutine(path, action ? std::move(action) : nothing));
}

void ResourceManager::EnsureCurrentRun() {
    // Both load routes come through here before their first lookup. A changed serial means the
    // maps hold assets and callbacks of an earlier run, so both are emptied together.
    if (cacheRun == engine::Engine::RunSerial()) return;
    cacheRun = engine::Engine::RunSerial();
    resources.clear();
    actionsForPath.clear();
}

engine::Routine ResourceManager::LoadRoutine(std::string path, AssetAction action) {
    EnsureCurrentRun();
    // A stored null counts as an answer here, so unlike the default synchronous load this route
    // does not ask the store again.
    if (auto it = resources.find(path); it != resources.end()) {
        action(it->second);
        co_return;
    }
    // An entry means a load is in flight; this caller only joins the list, and the routine that
    // made the entry answers it.
    if (auto it = actionsForPath.find(path); it != actionsForPath.end()) {
        it->second.push_back(std::move(action));
        co_return;
    }
    // The entry has to exist before the first wait, or an overlapping call would start a second
    // load.
    actionsForPath[path].push_back(std::move(action));
    std::shared_ptr<engine::ResourceRequest> request = engine::Resources::LoadAsync(path);
    bool reported = false;
    if (!engine::Resources::Has(path)) {
        engine::Log::Error("Couldn't find: " + path);
        reported = true;
    }
    while (!request->isDone()) co_await engine::NextFrame{};
    AssetPtr asset = request->asset;
    if (!asset && !reported) engine::Log::Error("Couldn't find: " + path);
    resources[path] = asset;
    // The asset is cached and the list taken out of the map before any callback runs, so a
    // callback asking for the same path is answered from the cache and never grows the list being
    // walked.
    std::vector<AssetAction> callbacks = std::move(actionsForPath[path]);
    actionsForPath.erase(path);
    for (auto& cb : callbacks) cb(asset);
}

void ResourceManager::ClearCache() {
    resources.clear();
    actionsForPath.clear();
}

}  // namespace game
