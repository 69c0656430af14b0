// The base of everything the engine tracks by identity: scene objects, components and
// assets. Every Object gets an instance id and a slot in the handle table, so a Ref<T>
// to it reads as empty once it is gone. Destroy() is deferred to the end of the frame
// (the scene is never changed under an iteration). Main thread only.
// Depends on the standard library and ref.h.
#pragma once

#include <string>

#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
struct Vector3;
struct Quaternion;

class Object {
public:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: it gets its own id and copies only the name.
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    std::string name;

    // Unique for the whole run; never reused.
    int GetInstanceID() const { return instanceId; }
    ObjectId GetObjectId() const { return objectId; }
    // False from the moment the object is actually destroyed (handles no longer resolve).
    bool IsAlive() const { return !objectId.IsNull(); }

    // Destroys a GameObject (with its children) or a Component at the end of the current
    // frame, or `delaySeconds` of game time later. Null is ignored. Outside a running
    // frame the destruction still waits for the next end of frame.
    static void Destroy(Object* obj, float delaySeconds = 0.0f);
    template <class T>
    static void Destroy(const Ref<T>& obj, float delaySeconds = 0.0f) { Destroy(static_cast<Object*>(obj.Get()), delaySeconds); }
    // Destroys now. Safe while the frame iterates (iterations skip dead entries), but the
    // caller must not touch the object afterwards. Meant for tests and shutdown.
    static void DestroyImmediate(Object* obj);

    // Clones a GameObject hierarchy, or the hierarchy of a component's object (returning
    // the matching component of the clone). Defined in game_object.h.
    static GameObject* Instantiate(const GameObject& original);
    static GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);
    static GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                   Transform* parent = nullptr);
    template <class T>
    static T* Instantiate(const T& original);
    template <class T>
    static T* Instantiate(const T& original, Transform* parent, bool worldPositionStays = false);
    template <class T>
    static T* Instantiate(const T& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);

protected:
    // Takes the object out of the handle table early (before derived destructors run), so
    // no handle resolves to a half-destroyed object. Idempotent.
    void Unregister();

private:
    ObjectId objectId;
    int instanceId = 0;
};

template <class T>
Ref<T>::Ref(T* target) : id(target ? static_cast<const Object*>(target)->GetObjectId() : ObjectId{}) {}

template <class T>
T* Ref<T>::Get() const {
    Object* o = ObjectRegistry::Resolve(id);
    return o ? static_cast<T*>(o) : nullptr;
}

}  // namespace engine
