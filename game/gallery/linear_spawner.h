// LinearSpawner: the base of the corridors that are built room by room in one direction
// from a hand-placed first room (my paintings, liked paintings, galleries of the week).
// A corridor ends where its paintings or themes run out; a player who walks past its
// last room is glided back to the corridor's start, on the horse when riding one.
// Main thread only. Depends on the player and the frame's animation routines; knows
// nothing of what the rooms hold.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {

class Player;

class LinearSpawner : public engine::Component {
public:
    static constexpr float UNITS_PER_SECOND = 32.0f;
    // Rooms rise into place from this far below.
    static constexpr float ROOM_RISE_OFFSET = -11.0f;

    // Index of the last room built; the first room is 0.
    int32_t lastChunkIndex = 0;
    // The glide back while it runs.
    engine::ResetOnCopy<engine::RoutineHandle> returnRoutine;

    // Where the glide back ends (world space).
    virtual engine::Vector3 ReturnPosition() const { return {}; }

    // Glides the player (or the ridden horse) back to ReturnPosition when `posIndex` is
    // past `lastRoomIndex` and no glide runs yet. The character's collider is off for the
    // glide and comes back on only when no horse was ridden.
    void ReturnIfGonePastLastRoom(int32_t posIndex, int32_t lastRoomIndex);
    bool IsReturning() const { return returnRoutine.IsRunning(); }

    // Seconds the glide takes over `distance` units.
    static float GlideSeconds(float distance) { return distance / UNITS_PER_SECOND; }
    // A world offset along one axis divided into rooms of `roomSize`, rounded half to
    // even, kept within int range however far away the player is.
    static int32_t RoomIndexFromOffset(float offset, float roomSize);
};

}  // namespace game
