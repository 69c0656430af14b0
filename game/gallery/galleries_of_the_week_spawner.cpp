// The corridor of past weekly themes.
#include "game/gallery/galleries_of_the_week_spawner.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/gallery/special_gallery_feed.h"
#include "game/player/player.h"

namespace game {

// Grows a corridor of rooms along z ahead of the player. Start launches a routine that records the
// corridor's origin and waits for the theme list; until it sets themesLoaded, Update does nothing.
// From then on Update turns the player's position into a room index and EnsureChunks adds the room
// after it, whose portals take their themes through currentThemeIndex, a counter that runs on from
// room to room.
int32_t GalleriesOfTheWeekSpawner::GetPosIndex(engine::Vector3 pos, engine::Vector3 firstRoomOffset) {
    const float alongZ = pos.z - firstRoomOffset.z;
    // The test is negated so that a NaN coordinate also counts as outside. With the first room at
    // the origin, z -12 or x 5 gives -1.
    if (!(alongZ > -11.0f && std::fabs(pos.x - firstRoomOffset.x) < 5.0f)) return -1;
    return RoomIndexFromOffset(alongZ, CHUNK_SIZE);
}

engine::Vector3 GalleriesOfTheWeekSpawner::IndexToPosition(int32_t chunkIndex, engine::Vector3 firstRoomOffset) {
    // Index 0 is the first room itself; index 2 lies 44 units further along z.
    return firstRoomOffset + engine::Vector3{0, 0, CHUNK_SIZE * static_cast<float>(chunkIndex)};
}

void GalleriesOfTheWeekSpawner::Start() { (void)StartRoutine(TakeThemesWhenLoaded()); }

engine::Routine GalleriesOfTheWeekSpawner::TakeThemesWhenLoaded() {
    if (engine::Transform* room = firstRoom.Get()) firstRoomOffset = room->position();
    while (!SpecialGalleryFeed::ThemesInitialized()) co_await engine::NextFrame{};
    pastThemeIds = SpecialGalleryFeed::PastThemeIDs();
    currentThemeIndex = 0;
    runtime.themesLoaded = true;
}

void GalleriesOfTheWeekSpawner::Update() {
    if (!runtime.themesLoaded) return;
    Player* player = Player::instance.Get();
    if (!player) return;
    const engine::Transform* body = player->t ? player->t.Get() : player->transform();
    const int32_t index = GetPosIndex(body->position(), firstRoomOffset);
    if (index >= 0) EnsureChunks(index);
}

void GalleriesOfTheWeekSpawner::EnsureChunks(int32_t posIndex) {
    const int32_t next = posIndex + 1;
    const bool themesRemain = currentThemeIndex < static_cast<int32_t>(pastThemeIds.size());
    const float now = engine::Time::time();
    GalleriesOfTheWeekChunk* roomTemplate = gowChunkTemplate.Get();
    // Rooms stop with the themes: once the last one has a portal, no further room is added.
    if (themesRemain && roomTemplate && now - lastChunkInstantiateTime > ROOM_INTERVAL &&
        RoomArray<GalleriesOfTheWeekChunk>::InRange(next) && gowChunks.IsEmpty(next)) {
        if (GalleriesOfTheWeekChunk* room = engine::Object::Instantiate(*roomTemplate)) {
            room->gameObject()->SetActive(true);
            room->MoveToPosition(IndexToPosition(next, firstRoomOffset));
            gowChunks.Set(next, room);
            SpawnThemePortals(room->portalSpawnLocations);
            // Recorded only after a successful clone, so a failed one is tried again on the next
            // call instead of waiting out the interval.
            lastChunkInstantiateTime = now;
            lastChunkIndex = next;
        }
    }
    // Checked on each call, whether or not a room was added.
    ReturnIfGonePastLastRoom(posIndex, lastChunkIndex);
}

void GalleriesOfTheWeekSpawner::SpawnThemePortals(
    const std::vector<engine::Ref<engine::Transform>>& portalSpawnLocations) {
    PastThemePortal* portalTemplate = pastThemePortalTemplate.Get();
    if (!portalTemplate) return;
    for (const auto& mount : portalSpawnLocations) {
        if (currentThemeIndex >= static_cast<int32_t>(pastThemeIds.size())) return;
        engine::Transform* parent = mount.Get();
        if (!parent) continue;
        PastThemePortal* portal = engine::Object::Instantiate(*portalTemplate, parent);
        if (!portal) continue;
        portal->gameObject()->SetActive(true);
        // The counter moves only here, once a portal exists, so a missing mount or a failed clone
        // leaves the theme to the next mount.
        portal->Setup(pastThemeIds[static_cast<size_t>(currentThemeIndex++)]);
    }
}

engine::Vector3 GalleriesOfTheWeekSpawner::ReturnPosition() const {
    engine::Vector3 p = firstRoom ? firstRoom->position() : firstRoomOffset;
    return p + engine::Vector3{0, RETURN_HEIGHT, RETURN_FORWARD};
}

}  // namespace game
