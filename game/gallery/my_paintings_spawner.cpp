// Where the rooms of the my-paintings corridor stand.
#include "game/gallery/my_paintings_spawner.h"

#include <cmath>

namespace game {

int32_t MyPaintingsSpawner::GetPosIndex(engine::Vector3 pos, engine::Vector3 firstRoomOffset) {
    const float alongZ = pos.z - firstRoomOffset.z;
    if (!(alongZ < 11.0f && std::fabs(pos.x - firstRoomOffset.x) < 5.0f)) return -1;
    // Rooms run towards negative z, hence the minus: at alongZ = -2 * CHUNK_SIZE the quotient
    // rounds to -2 and the index is 2. RoomIndexFromOffset clamps to 1e9, so negating cannot
    // overflow.
    return -RoomIndexFromOffset(alongZ, CHUNK_SIZE);
}

engine::Vector3 MyPaintingsSpawner::IndexToPosition(int32_t chunkIndex, engine::Vector3 firstRoomOffset) {
    return firstRoomOffset + engine::Vector3{0, 0, -CHUNK_SIZE * static_cast<float>(chunkIndex)};
}

}  // namespace game
