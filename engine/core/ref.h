// Generational handles to engine objects. The scene owns its objects; everyone else
// keeps a Ref<T>, which reads as empty once the target has been destroyed, even if the
// memory has since been reused for another object. Raw pointers obtained from a Ref are
// for the duration of a call only. Main thread only. Depends on nothing but the standard
// library.
#pragma once

#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Index into the object table plus the generation of the slot when the object was made.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

// The table behind every handle: one slot per live object; a slot's generation grows each
// time its object goes away, so stale handles stop resolving.
class ObjectRegistry {
public:
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    // The live object of `id`, or nullptr.
    static Object* Resolve(ObjectId id) {
        const auto& t = slots();
        if (id.generation == 0 || id.index >= t.size()) return nullptr;
        const Slot& s = t[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // Never destroyed: objects held by other statics unregister during exit, after
    // this header's own statics would otherwise be gone.
    static std::vector<Slot>& slots() {
        static auto* table = new std::vector<Slot>();
        return *table;
    }
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);  // defined in object.h, which knows Object
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The target, or nullptr once it has been destroyed.
    T* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Compares targets; two empty handles are equal, a destroyed target equals nullptr.
    template <class U>
    bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    void Reset() { id = {}; }
    // The raw handle (for hashing and for the clone remap).
    ObjectId Id() const { return id; }

private:
    ObjectId id;
};

}  // namespace engine
