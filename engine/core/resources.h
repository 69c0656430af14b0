// Assets by path. Each path is served by a provider registered at start-up (a builder
// function that makes the asset, for example a template object or a decoded sound).
// The first Load of a path runs its provider and the result is cached for the whole run;
// later loads return the same asset. Load<T> returns an empty pointer when the path is
// unknown or its asset is not a T. LoadAsync completes on a later frame (the start of the
// next frame, see engine.h). Template objects made by providers are kept inactive, in the
// scene that survives loads, so they never run; clone them with Instantiate.
// Main thread only. Depends on object.h and scene_manager.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/scene_manager.h"

namespace engine {

// What a provider returns. Assets are shared; scene templates are GameObjects and
// are returned by pointer through an Asset wrapper (see TemplateAsset).
using AssetPtr = std::shared_ptr<Object>;
using ResourceProvider = std::function<AssetPtr()>;

class GameObject;

// An asset that names a template object living in the engine's template holder.
class TemplateAsset final : public Object {
public:
    explicit TemplateAsset(GameObject* templateObject);
    GameObject* get() const;
    ObjectId templateId;
};

class ResourceRequest final : public AsyncOperation {
public:
    AssetPtr asset;
    template <class T>
    std::shared_ptr<T> Get() const { return std::dynamic_pointer_cast<T>(asset); }

private:
    friend class Resources;
    std::string path;
    int requestFrame = 0;
};

class Resources {
public:
    // Registers (or replaces) the provider of a path; replacing drops a cached asset.
    static void Register(std::string path, ResourceProvider provider);
    // Registers a template builder: the provider creates the object once, inactive, in
    // the template holder, and Load<GameObject> returns it.
    static void RegisterTemplate(std::string path, std::function<GameObject*()> builder);
    static bool Has(std::string_view path);

    static AssetPtr Load(std::string_view path);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) { return std::dynamic_pointer_cast<T>(Load(path)); }
    // A template registered with RegisterTemplate, or nullptr.
    static GameObject* LoadTemplate(std::string_view path);

    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path);

    // Engine use: completes async requests made on earlier frames.
    static void CompletePending();
    // Forgets every provider and cached asset (engine reset).
    static void Clear();
};

}  // namespace engine
