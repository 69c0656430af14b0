// PaintingCorridorSpawner: what the my-paintings and liked-paintings corridors share.
// Once the logged-in player's record is cached it hangs that player's paintings in the
// hand-placed first room, then adds one room ahead of the player, rising out of the
// floor, for as long as paintings remain. Without a logged-in player the corridor stays
// at its first room and its sign says so; a player with nothing to show is told that too.
// The concrete corridors say which paintings, which status, and which way the rooms go.
// Main thread only. Depends on the session store, the art feed's canvas maker (through
// SpecialGalleryFeed), the Localizer, the player and the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/ui/text_label.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/linear_spawner.h"
#include "game/gallery/my_paintings_chunk.h"
#include "game/gallery/painting_status.h"
#include "game/gallery/room_array.h"
#include "protocol/records.h"

namespace game {

class PaintingCorridorSpawner : public LinearSpawner {
public:
    using Record = std::shared_ptr<protocol::FileData>;
    static constexpr float CHUNK_SIZE = 22.0f;
    // Lifts the end of the glide back off the floor.
    static constexpr float RETURN_HEIGHT = 0.08f;

    // ---- set when the scene is built ----
    engine::Ref<MyPaintingsChunk> myPaintingsChunkTemplate;
    engine::Ref<MyPaintingsChunk> firstRoom;
    // Optional: a sign in the first room saying why it is empty, and its text.
    engine::Ref<engine::GameObject> emptySign;
    engine::Ref<engine::TextLabel> emptySignText;

    // ---- run time ----
    engine::Vector3 firstRoomOffset;
    engine::ResetOnCopy<RoomArray<MyPaintingsChunk>> chunks;
    int32_t currentPaintingIndex = 0;

    // A logged-in player's record is cached.
    static bool Ready();
    // The paintings have been taken from the record.
    bool PaintingsKnown() const { return runtime.paintingsKnown; }
    // The canvases this corridor hung that still exist (one a rating mode removed is gone).
    std::vector<GalleryPaintingCanvas*> Canvases();

    void EnsureChunks(int32_t posIndex);
    void SpawnCanvases(const std::vector<engine::Ref<engine::Transform>>& canvasSpawnLocations);
    engine::Vector3 ReturnPosition() const override;

    void Start() override;
    void Update() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        LinearSpawner::RemapRefs(remap);
        remap(myPaintingsChunkTemplate);
        remap(firstRoom);
        remap(emptySign);
        remap(emptySignText);
    }

protected:
    // The paintings to show, kept by the concrete corridor under its own name.
    virtual std::vector<Record>& PaintingData() = 0;
    virtual const std::vector<protocol::FileData>& PiecesOf(const protocol::UserRecord& record) const = 0;
    virtual PaintingStatus Status() const = 0;
    virtual int32_t PosIndexOf(engine::Vector3 pos) const = 0;
    virtual engine::Vector3 RoomPosition(int32_t chunkIndex) const = 0;
    virtual float RoomYawDegrees() const = 0;
    // Localizer key of the sign shown when the player has nothing to show here.
    virtual const char* NothingHereKey() const = 0;

private:
    engine::Routine HangWhenReady();
    void ShowSign(const char* key);
    struct Runtime {
        bool paintingsKnown = false;
        std::vector<engine::Ref<GalleryPaintingCanvas>> canvases;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
