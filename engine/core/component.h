// Components: the behaviours attached to scene objects. A component overrides the
// lifecycle steps it needs; the engine calls them in the order written down in
// engine/core/engine.h. Components host routines (routine.h), which stop when the
// component is disabled or destroyed. Main thread only. Depends on object.h and routine.h.
//
// Cloning (Instantiate) follows three rules, so that a field added later is right
// without anyone remembering it:
//  1. A component derives from Clonable<Self, Base> and writes no copy constructor: the
//     implicit one copies every setting.
//  2. What belongs to one instance only (voices, physics proxies, routine handles,
//     subscriptions, event listeners, what it built for itself) is held in
//     ResetOnCopy<...> (reset_on_copy.h), usually one `struct Runtime` per class; a
//     copy starts from its default state.
//  3. A class with Ref fields overrides RemapRefs, calls its base's RemapRefs first and
//     then passes each of its own Refs (and vectors of Refs) to `remap`.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Component;

// Maps objects of an original hierarchy to their clones while Instantiate runs.
class RefRemap {
public:
    void Add(const Object* original, Object* clone) { map[key(original->GetObjectId())] = clone; }
    Object* Find(ObjectId original) const {
        auto it = map.find(key(original));
        return it == map.end() ? nullptr : it->second;
    }
    // Points `ref` at the clone of its target when the target was cloned; leaves it alone
    // (still naming the outside object) otherwise.
    template <class T>
    void operator()(Ref<T>& ref) const {
        if (Object* c = Find(ref.Id())) ref = Ref<T>(static_cast<T*>(c));
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) (*this)(r);
    }
    // For what a component made for itself: the clone of the target when it was cloned
    // too, else empty, so that the clone never drives or destroys the original's.
    template <class T>
    void Owned(Ref<T>& ref) const {
        Object* c = Find(ref.Id());
        ref = c ? Ref<T>(static_cast<T*>(c)) : Ref<T>();
    }

private:
    static uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    std::unordered_map<uint64_t, Object*> map;
};

class Component : public Object {
public:
    Component() = default;
    // Copies the enabled flag; the copy belongs to no object until Instantiate attaches it
    // and starts with no routines and no lifecycle history.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // Lifecycle steps. Awake runs once, when the object is first active in the hierarchy;
    // OnEnable/OnDisable each time the component becomes (in)active and enabled; Start
    // once, on the first frame the component is active and enabled, before its first
    // Update; OnDestroy when it is destroyed, if Awake ran.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions tell the world that this type has no such step, so that the
    // frame loop stops calling it: most components override one step or none.
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Lower runs first within each step; equal orders run in creation order. Read once,
    // when the component is attached. Default 0.
    virtual int ExecutionOrder() const { return 0; }

    // A copy of this component for Instantiate, or nullptr if it cannot be copied
    // (Instantiate then leaves it out and logs a warning). See Clonable.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Called on the clone after the whole hierarchy was copied: call the base class's
    // RemapRefs, then pass each Ref field to `remap` so references into the original
    // hierarchy point into the clone.
    virtual void RemapRefs(const RefRemap& remap) { (void)remap; }

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;

    bool enabled() const { return enabledSelf; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy, and not yet destroyed.
    bool isActiveAndEnabled() const;

    // Runs `routine` to its first suspension now, then resumes it each frame as it asks.
    // Returns an empty handle (and logs) if this component is not active and enabled.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Shortcuts to the owning object's.
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable ran without a matching OnDisable yet
    bool destroying = false;
    bool ownerDestroying = false;  // Destroy was called on the object (or a parent)
    int order = 0;
    uint64_t sequence = 0;
    // Bits of the steps whose base version ran (see World::STEP_*): never called again.
    uint8_t stepsWithoutOverride = 0;
    void MarkStepUnused(uint8_t step);
};

// CRTP base that makes a component clonable through its (implicit) copy constructor:
//   class Spinner : public engine::Clonable<Spinner> { ... };
//   class Special : public engine::Clonable<Special, Spinner> { ... };
template <class Derived, class Base = Component>
class Clonable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
