// Where the rooms of the liked-paintings corridor stand.
#include "game/gallery/liked_paintings_spawner.h"

namespace game {

int32_t LikedPaintingsSpawner::GetPosIndex(engine::Vector3 pos, engine::Vector3 firstRoomOffset) {
    const float alongX = pos.x - firstRoomOffset.x;
    // Written as a negated test so that a NaN coordinate also gives -1. Large x has no limit here,
    // so a player beyond the last room still gets an index above it.
    if (!(alongX > -11.0f && pos.z - firstRoomOffset.z < 11.0f)) return -1;
    return RoomIndexFromOffset(alongX, CHUNK_SIZE);
}

engine::Vector3 LikedPaintingsSpawner::IndexToPosition(int32_t chunkIndex, engine::Vector3 firstRoomOffset) {
    return firstRoomOffset + engine::Vector3{CHUNK_SIZE * static_cast<float>(chunkIndex), 0, 0};
}

}  // namespace game
