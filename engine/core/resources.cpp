// The path-to-provider registry, its cache, and asynchronous requests.
#include "engine/core/resources.h"

#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// `cached` stays empty until a provider has delivered, and `loading` is true only while that
// provider runs.
struct Entry {
    ResourceProvider provider;
    AssetPtr cached;
    bool loading = false;
};
// std::less<> allows lookup by string_view without a copy. Map nodes do not move, so an Entry
// reference survives the registration of other paths.
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> e;
    return e;
}
std::vector<std::shared_ptr<ResourceRequest>>& Pending() {
    static std::vector<std::shared_ptr<ResourceRequest>> p;
    return p;
}
}  // namespace

// Keeps the handle and not the pointer, so the asset can outlive its GameObject. A null template
// gives an empty name and a null id, and get() then returns null.
TemplateAsset::TemplateAsset(GameObject* templateObject)
    : Object(templateObject ? templateObject->name : std::string()),
      templateId(templateObject ? templateObject->GetObjectId() : ObjectId{}) {}

GameObject* TemplateAsset::get() const { return static_cast<GameObject*>(ObjectRegistry::Resolve(templateId)); }

void Resources::Register(std::string path, ResourceProvider provider) {
    Entry& e = Entries()[std::move(path)];
    e.provider = std::move(provider);
    // Makes the next Load run the new provider. Holders of the old asset keep it through their
    // shared_ptr.
    e.cached.reset();
}

void Resources::RegisterTemplate(std::string path, std::function<GameObject*()> builder) {
    // The builder runs on the first Load, not at registration.
    Register(std::move(path), [builder = std::move(builder)]() -> AssetPtr {
        GameObject* go = builder ? builder() : nullptr;
        if (!go) return nullptr;
        // Templates never run: inactive, and kept across scene loads.
        go->SetActive(false);
        DontDestroyOnLoad(go);
        return std::make_shared<TemplateAsset>(go);
    });
}

bool Resources::Has(std::string_view path) { return Entries().find(path) != Entries().end(); }

AssetPtr Resources::Load(std::string_view path) {
    auto it = Entries().find(path);
    if (it == Entries().end()) return nullptr;
    Entry& e = it->second;
    // Must come before the cache test: the wrapper is still there when its GameObject is gone, and
    // dropping it makes the provider build a new template.
    if (auto* t = dynamic_cast<TemplateAsset*>(e.cached.get()); t && !t->get()) e.cached.reset();  // template destroyed
    if (e.cached) return e.cached;
    // Catches cycles: if the provider of "a" loads "b" and that loads "a" again, the inner call
    // returns null instead of recursing without end.
    if (e.loading) {
        Log::Error("Resource provider loads itself: " + std::string(path));
        return nullptr;
    }
    if (!e.provider) return nullptr;
    e.loading = true;
    AssetPtr asset = e.provider();
    // The provider may have re-registered the path; look it up again.
    Entry& after = Entries()[std::string(path)];
    after.loading = false;
    // A null result leaves the cache empty, so the next Load tries the provider again.
    after.cached = asset;
    return asset;
}

GameObject* Resources::LoadTemplate(std::string_view path) {
    auto t = Load<TemplateAsset>(path);
    return t ? t->get() : nullptr;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path) {
    auto req = std::make_shared<ResourceRequest>();
    req->path = std::string(path);
    // CompletePending compares this with the current frame, so a request made in frame 10
    // completes in frame 11 at the earliest, even if the asset is already cached.
    req->requestFrame = Time::frameCount();
    Pending().push_back(req);
    return req;
}

void Resources::CompletePending() {
    int frame = Time::frameCount();
    // Ready requests are taken out of the list before any is loaded, because a provider or
    // completion may call LoadAsync, and the push_back would invalidate the iterators. Request
    // order is kept.
    std::vector<std::shared_ptr<ResourceRequest>> ready;
    auto& p = Pending();
    for (auto it = p.begin(); it != p.end();) {
        if ((*it)->requestFrame < frame) {
            ready.push_back(*it);
            it = p.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : ready) {
        r->asset = Load(r->path);
        // Called even when the asset is null, so a failed load also finishes its request.
        r->Complete();
    }
}

void Resources::Clear() {
    Entries().clear();
    Pending().clear();
}

}  // namespace engine
