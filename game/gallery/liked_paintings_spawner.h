// LikedPaintingsSpawner: the corridor of the paintings the logged-in player liked. Rooms
// go towards positive world x from the first room, each turned a quarter turn, and show
// the paintings with the MyLikes status. Main thread only. Depends on the painting
// corridor base.
#pragma once

#include "game/gallery/painting_corridor_spawner.h"

namespace game {

class LikedPaintingsSpawner : public engine::Clonable<LikedPaintingsSpawner, PaintingCorridorSpawner> {
public:
    std::vector<Record> likedPaintingData;

    // The room the player at `pos` stands in; -1 when outside the corridor.
    static int32_t GetPosIndex(engine::Vector3 pos, engine::Vector3 firstRoomOffset);
    static engine::Vector3 IndexToPosition(int32_t chunkIndex, engine::Vector3 firstRoomOffset);

protected:
    std::vector<Record>& PaintingData() override { return likedPaintingData; }
    const std::vector<protocol::FileData>& PiecesOf(const protocol::UserRecord& record) const override {
        return record.likedPieces;
    }
    PaintingStatus Status() const override { return PaintingStatus::MyLikes; }
    int32_t PosIndexOf(engine::Vector3 pos) const override { return GetPosIndex(pos, firstRoomOffset); }
    engine::Vector3 RoomPosition(int32_t chunkIndex) const override {
        return IndexToPosition(chunkIndex, firstRoomOffset);
    }
    float RoomYawDegrees() const override { return 90.0f; }
    const char* NothingHereKey() const override { return "no_liked_paintings_yet"; }
};

}  // namespace game
