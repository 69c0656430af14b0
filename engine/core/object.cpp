// Instance ids, the handle table, and the Object entry points that forward to the world.
#include "engine/core/object.h"

#include "engine/core/world.h"

namespace engine {

namespace {
int nextInstanceId = 1;
std::vector<uint32_t>& freeSlots() {
    static auto* f = new std::vector<uint32_t>();  // never destroyed, like the slot table
    return *f;
}
size_t liveCount = 0;
}  // namespace

// Reuses the most recently freed slot before growing the table. If slot 5 was freed at generation
// 3, Remove left it at 4, so the new id is {5, 4} and an old {5, 3} no longer matches.
ObjectId ObjectRegistry::Add(Object* object) {
    auto& s = slots();
    auto& f = freeSlots();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = object;
    ++liveCount;
    return {index, s[index].generation};
}

void ObjectRegistry::Remove(ObjectId id) {
    auto& s = slots();
    // Turns away null, out-of-range and stale ids. Without the generation test, a second Remove of
    // one id could empty a slot now used by another object, or list it as free twice.
    if (id.generation == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].object = nullptr;
    // Skip 0 on wrap-around: it marks an empty handle.
    if (++s[id.index].generation == 0) s[id.index].generation = 1;
    freeSlots().push_back(id.index);
    --liveCount;
}

size_t ObjectRegistry::LiveCount() { return liveCount; }

Object::Object() : objectId(ObjectRegistry::Add(this)), instanceId(nextInstanceId++) {}
Object::Object(std::string n) : Object() { name = std::move(n); }
// A copy is a separate object: the delegated constructor gives it its own registry slot and
// instance id, and only the name is carried over. Assignment likewise leaves both ids alone.
Object::Object(const Object& other) : Object() { name = other.name; }
Object& Object::operator=(const Object& other) {
    name = other.name;
    return *this;
}
Object::~Object() { Unregister(); }

// Clearing the id makes repeated calls harmless, which lets a derived destructor unregister early,
// as GameObject does.
void Object::Unregister() {
    if (objectId.IsNull()) return;
    ObjectRegistry::Remove(objectId);
    objectId = {};
}

void Object::Destroy(Object* obj, float delaySeconds) {
    if (obj && obj->IsAlive()) World::Get().QueueDestroy(*obj, delaySeconds);
}

void Object::DestroyImmediate(Object* obj) {
    if (obj && obj->IsAlive()) World::Get().DestroyNow(*obj);
}

// The remap is dropped here because the clone's root is returned directly; the component templates
// in game_object.h keep theirs to look up the matching component in the clone.
GameObject* Object::Instantiate(const GameObject& original) {
    RefRemap remap;
    return World::Get().Clone(original, nullptr, false, nullptr, nullptr, remap);
}

GameObject* Object::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    RefRemap remap;
    return World::Get().Clone(original, parent, worldPositionStays, nullptr, nullptr, remap);
}

// The pose is passed by pointer, where null means none was given, and worldPositionStays is false
// because the caller supplies the pose.
GameObject* Object::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    RefRemap remap;
    return World::Get().Clone(original, parent, false, &position, &rotation, remap);
}

namespace detail {
const std::vector<std::unique_ptr<GameObject>>& AllObjects() { return World::Get().objects; }
GameObject* CloneHierarchy(const GameObject& original, Transform* parent, bool worldPositionStays,
                           const Vector3* position, const Quaternion* rotation, RefRemap& remap) {
    return World::Get().Clone(original, parent, worldPositionStays, position, rotation, remap);
}
}  // namespace detail

}  // namespace engine
