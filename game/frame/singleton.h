// Singleton<T>: a component base for managers of which the game wants one live instance
// per type. Instance() finds an active T in the loaded scenes or, failing that, makes
// one on an object named "(singleton) <T>" that survives scene loads. Once the instance
// has been told the application is quitting, Instance() answers nullptr for that type for
// the rest of the run, so shutdown code never makes a fresh manager. Each T has its own
// lock and state. A T that overrides OnApplicationQuit must call Singleton's.
//   class ArtManager : public game::Singleton<ArtManager> { ... };
// Depends on the engine's object model only.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

namespace detail {
// The class name of T without the game's namespace ("game::ArtManager" -> "ArtManager").
template <class T>
std::string SingletonTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    const std::string prefix = "game::";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}
}  // namespace detail

template <class T>
class Singleton : public engine::Component {
public:
    // The live instance: found, or created; nullptr once the application is quitting.
    static T* Instance() {
        if (applicationIsQuitting()) return nullptr;
        // Recursive, so a T whose Awake asks for Instance() finds itself instead of
        // deadlocking.
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance) _instance = engine::FindObjectOfType<T>();
        if (!_instance) {
            engine::GameObject* go = engine::GameObject::Create("GameObject");
            T* made = go->template AddComponent<T>();  // its Awake runs here
            if (!_instance) _instance = made;
            go->name = "(singleton) " + detail::SingletonTypeName<T>();
            engine::DontDestroyOnLoad(go);
        }
        return _instance.Get();
    }

    // The stored instance as it is: no quitting test, no search, no creation.
    static T* InstanceUnsafe() { return _instance.Get(); }

    // True once this type's instance heard that the application quits (this run).
    static bool applicationIsQuitting() { return quitRun != 0 && quitRun == engine::Engine::RunSerial(); }

    void OnApplicationQuit() override { quitRun = engine::Engine::RunSerial(); }

private:
    static inline engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline int quitRun = 0;  // run serial when the quit notification came; 0: never
};

}  // namespace game
