// GalleriesOfTheWeekSpawner: the corridor of portals to the galleries of past weekly
// themes. Once the theme list is in, it adds one room ahead of the player, rising out of
// the floor, at most one every ROOM_INTERVAL seconds, and stands a portal to the next
// past theme (newest first) on each of the room's mounting points until the themes run
// out. Main thread only. Depends on the weekly themes (through SpecialGalleryFeed), the
// portals, the player and the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/gallery/galleries_of_the_week_chunk.h"
#include "game/gallery/linear_spawner.h"
#include "game/gallery/portal.h"
#include "game/gallery/room_array.h"

namespace game {

class GalleriesOfTheWeekSpawner : public engine::Clonable<GalleriesOfTheWeekSpawner, LinearSpawner> {
public:
    static constexpr float CHUNK_SIZE = 22.0f;
    static constexpr float ROOM_INTERVAL = 0.12f;  // seconds between two rooms
    static constexpr float RETURN_HEIGHT = 0.08f;
    static constexpr float RETURN_FORWARD = 3.0f;  // the glide ends this far into the first room

    // ---- set when the scene is built ----
    engine::Ref<GalleriesOfTheWeekChunk> gowChunkTemplate;
    engine::Ref<PastThemePortal> pastThemePortalTemplate;
    engine::Ref<engine::Transform> firstRoom;

    // ---- run time ----
    engine::Vector3 firstRoomOffset;
    std::vector<std::string> pastThemeIds;
    engine::ResetOnCopy<RoomArray<GalleriesOfTheWeekChunk>> gowChunks;
    int32_t currentThemeIndex = 0;
    float lastChunkInstantiateTime = 0.0f;

    // The room the player at `pos` stands in; -1 when outside the corridor.
    static int32_t GetPosIndex(engine::Vector3 pos, engine::Vector3 firstRoomOffset);
    static engine::Vector3 IndexToPosition(int32_t chunkIndex, engine::Vector3 firstRoomOffset);

    bool ThemesLoaded() const { return runtime.themesLoaded; }
    void EnsureChunks(int32_t posIndex);
    void SpawnThemePortals(const std::vector<engine::Ref<engine::Transform>>& portalSpawnLocations);
    engine::Vector3 ReturnPosition() const override;

    void Start() override;
    void Update() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        LinearSpawner::RemapRefs(remap);
        remap(gowChunkTemplate);
        remap(pastThemePortalTemplate);
        remap(firstRoom);
    }

private:
    engine::Routine TakeThemesWhenLoaded();
    struct Runtime {
        bool themesLoaded = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
