// MyPaintingsSpawner: the corridor of the logged-in player's own paintings. Rooms go
// towards negative world z from the first room, each turned half a turn, and show the
// paintings with the MyPaintings status. Main thread only. Depends on the painting
// corridor base.
#pragma once

#include "game/gallery/painting_corridor_spawner.h"

namespace game {

class MyPaintingsSpawner : public engine::Clonable<MyPaintingsSpawner, PaintingCorridorSpawner> {
public:
    std::vector<Record> myPaintingData;

    // The room the player at `pos` stands in; -1 when outside the corridor.
    static int32_t GetPosIndex(engine::Vector3 pos, engine::Vector3 firstRoomOffset);
    static engine::Vector3 IndexToPosition(int32_t chunkIndex, engine::Vector3 firstRoomOffset);

protected:
    std::vector<Record>& PaintingData() override { return myPaintingData; }
    const std::vector<protocol::FileData>& PiecesOf(const protocol::UserRecord& record) const override {
        return record.myPieces;
    }
    PaintingStatus Status() const override { return PaintingStatus::MyPaintings; }
    int32_t PosIndexOf(engine::Vector3 pos) const override { return GetPosIndex(pos, firstRoomOffset); }
    engine::Vector3 RoomPosition(int32_t chunkIndex) const override {
        return IndexToPosition(chunkIndex, firstRoomOffset);
    }
    float RoomYawDegrees() const override { return 180.0f; }
    const char* NothingHereKey() const override { return "no_paintings_of_yours_yet"; }
};

}  // namespace game
