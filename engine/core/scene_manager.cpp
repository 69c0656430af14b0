// Scene registration and loading requests; the world applies them at the end of frame.
#include "engine/core/scene_manager.h"

#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Keeps the scene builders by name, turns load and unload calls into requests queued on the world,
// and answers queries about the scenes the world holds. A Scene is just a handle looked up in the
// world on each call, so it may outlive what it names. Requests go into pendingLoads and
// pendingUnloads, which ProcessSceneChanges applies; the plain calls run it themselves when no
// frame is in progress.
std::map<std::string, SceneManager::Builder, std::less<>>& builders() {
    // The transparent comparator lets find take a string_view without building a string.
    static std::map<std::string, SceneManager::Builder, std::less<>> b;
    return b;
}
}  // namespace

bool Scene::IsValid() const { return World::Get().FindScene(id) != nullptr; }

bool Scene::isLoaded() const {
    auto* s = World::Get().FindScene(id);
    return s && s->loaded;
}

std::string Scene::name() const {
    auto* s = World::Get().FindScene(id);
    return s ? s->name : std::string();
}

// Walks every object in the world, so the cost grows with all open scenes and not just this one.
// Objects no longer alive are left out.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (const auto& go : World::Get().objects)
        if (go->scene().id == id && !go->transform()->parent() && go->IsAlive()) out.push_back(go.get());
    return out;
}

// Builds the whole root list just to count it, so avoid calling it in a loop condition.
int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (done)
        callback(*this);
    else
        completed.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done) return;
    done = true;
    progressValue = 1.0f;
    // The list is moved out and done is already set, so a callback that registers another has it
    // run at once instead of changing the list being walked.
    auto callbacks = std::move(completed);
    completed.clear();
    for (auto& cb : callbacks) cb(*this);
}

void SceneManager::RegisterScene(std::string name, Builder builder) { builders()[std::move(name)] = std::move(builder); }

bool SceneManager::HasScene(std::string_view name) { return builders().find(name) != builders().end(); }

// The pointer stays valid until ForgetScenes, since map nodes do not move; registering the name
// again replaces the builder it points to.
const SceneManager::Builder* SceneManager::FindBuilder(std::string_view name) {
    auto it = builders().find(name);
    return it == builders().end() ? nullptr : &it->second;
}

void SceneManager::ForgetScenes() { builders().clear(); }

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Log::Error("Scene not registered: " + std::string(name));
        return;
    }
    World& w = World::Get();
    w.pendingLoads.push_back({std::string(name), mode, nullptr});
    if (!Engine::InFrame()) w.ProcessSceneChanges();
}

// Unlike LoadScene, this only queues, even outside a frame, so the caller can set
// allowSceneActivation or add callbacks before the load is processed. The queue shares the
// returned operation.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Log::Error("Scene not registered: " + std::string(name));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    World::Get().pendingLoads.push_back({std::string(name), mode, op});
    return op;
}

void SceneManager::UnloadSceneAsync(Scene scene) {
    World& w = World::Get();
    // The scene of kept objects can't be unloaded; the request is dropped without a log.
    if (scene.handle() == w.dontDestroyScene) return;
    w.pendingUnloads.push_back(scene.handle());
    if (!Engine::InFrame()) w.ProcessSceneChanges();
}

Scene SceneManager::GetActiveScene() { return Scene(World::Get().activeScene); }

// Refuses, without logging, a scene that is unknown, not loaded or the one for kept objects.
bool SceneManager::SetActiveScene(Scene scene) {
    World& w = World::Get();
    auto* s = w.FindScene(scene.handle());
    if (!s || !s->loaded || scene.handle() == w.dontDestroyScene) return false;
    w.activeScene = scene.handle();
    return true;
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    World& w = World::Get();
    // Searches from the back, so of two loaded scenes with the same name the one later in the list
    // is returned.
    for (auto it = w.scenes.rbegin(); it != w.scenes.rend(); ++it)
        if (it->loaded && it->name == name && it->handle != w.dontDestroyScene) return Scene(it->handle);
    return Scene();
}

int SceneManager::sceneCount() {
    World& w = World::Get();
    int n = 0;
    for (const auto& s : w.scenes)
        if (s.loaded && s.handle != w.dontDestroyScene) ++n;
    return n;
}

Scene SceneManager::GetSceneAt(int index) {
    World& w = World::Get();
    int n = 0;
    for (const auto& s : w.scenes)
        if (s.loaded && s.handle != w.dontDestroyScene && n++ == index) return Scene(s.handle);
    return Scene();
}

Scene SceneManager::DontDestroyOnLoadScene() { return Scene(World::Get().dontDestroyScene); }

Event<Scene>& SceneManager::sceneUnloaded() {
    static Event<Scene> e;
    return e;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() {
    static Event<Scene, LoadSceneMode> e;
    return e;
}

}  // namespace engine
