// RoomArray: the rooms of one corridor by index, built forwards from the first room.
// It holds at most CAPACITY rooms; an index outside 0 .. CAPACITY - 1 reads as empty
// and cannot be stored, so a player who walks past the end meets a full corridor and
// is glided back instead of the game reading past the array. A destroyed room reads
// as empty too. Depends on the engine's handles only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace game {

template <class T>
class RoomArray {
public:
    static constexpr int32_t CAPACITY = 50000;

    static bool InRange(int32_t index) { return index >= 0 && index < CAPACITY; }
    // The room at `index`, or nullptr when there is none (or the index is outside).
    T* Get(int32_t index) const {
        if (!InRange(index) || index >= static_cast<int32_t>(rooms.size())) return nullptr;
        return rooms[static_cast<size_t>(index)].Get();
    }
    bool IsEmpty(int32_t index) const { return Get(index) == nullptr; }
    // Stores `room` at `index`; false (and nothing stored) for an index outside.
    bool Set(int32_t index, T* room) {
        if (!InRange(index)) return false;
        if (index >= static_cast<int32_t>(rooms.size())) rooms.resize(static_cast<size_t>(index) + 1);
        rooms[static_cast<size_t>(index)] = engine::Ref<T>(room);
        return true;
    }
    // Rooms stored so far, counting those destroyed since.
    int32_t StoredCount() const {
        int32_t n = 0;
        for (const auto& r : rooms) n += r ? 1 : 0;
        return n;
    }

private:
    // Grows as rooms are built, never beyond CAPACITY; the rooms are not owned here.
    std::vector<engine::Ref<T>> rooms;
};

}  // namespace game
