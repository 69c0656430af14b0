// Scenes and scene loading. A scene is made by a builder function registered under its
// name; loading a scene (single mode) unloads every open scene except the one that keeps
// objects marked DontDestroyOnLoad, then runs the builder into the new, now active
// scene. Loads requested while a frame runs are applied at the end of that frame
// (stage 6, see engine.h); outside a frame they apply at once. LoadSceneAsync can hold
// back activation: the operation's progress stops at 0.9 until allowSceneActivation is
// set. Loads apply in the order requested: while an asynchronous load waits for its
// activation, every later load (plain or asynchronous) waits behind it. There is
// always an active scene: before any load it is an empty scene named "Untitled".
// Main thread only. Depends on the object model and event.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class GameObject;
class Component;

// A value naming one loaded (or once loaded) scene. Copies name the same scene.
class Scene {
public:
    Scene() = default;
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;  // "" for a handle that names no scene
    int handle() const { return id; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;
    bool operator==(const Scene& o) const { return id == o.id; }

private:
    friend class SceneManager;
    friend class World;
    friend class GameObject;
    explicit Scene(int handle) : id(handle) {}
    int id = 0;
};

enum class LoadSceneMode { Single, Additive };

// Progress of an asynchronous load (scene or resource).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    // Set to false before the operation reaches activation to hold it at progress 0.9.
    bool allowSceneActivation = true;
    bool isDone() const { return done; }
    float progress() const { return progressValue; }
    // Runs once the operation is done (at once if it already is).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

protected:
    friend class SceneManager;
    friend class Resources;
    friend class World;
    void Complete();
    bool done = false;
    float progressValue = 0.0f;
    std::vector<std::function<void(AsyncOperation&)>> completed;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene)>;
    // Registers (or replaces) the builder of a scene name.
    static void RegisterScene(std::string name, Builder builder);
    static bool HasScene(std::string_view name);

    // Unknown names are logged as errors and change nothing.
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Returns nullptr (and logs) for an unknown name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads an additively loaded scene at the end of the frame.
    static void UnloadSceneAsync(Scene scene);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(std::string_view name);
    static int sceneCount();            // loaded scenes, not counting the DontDestroyOnLoad one
    static Scene GetSceneAt(int index);
    // The scene that holds objects kept across loads.
    static Scene DontDestroyOnLoadScene();

    // Raised after a scene's objects have been destroyed.
    static Event<Scene>& sceneUnloaded();
    // Raised after a scene's builder ran and it became loaded.
    static Event<Scene, LoadSceneMode>& sceneLoaded();

    // Engine use.
    static const Builder* FindBuilder(std::string_view name);
    static void ForgetScenes();
};

}  // namespace engine
