// Where and when the light diamonds appear.
#include "game/attractions/light_diamond_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/frame/player_body.h"
#include "game/player/player.h"

namespace game {

// Adds light diamonds to the gallery over time. Update passes the gate in SpawnAllowed, stamps the
// time and calls TrySpawn, which picks a room, checks the player's view and clones a template
// there. The gate's comparisons are strict, so 26 to 999 rooms pass. It counts list entries, and
// nothing here removes one.
bool LightDiamondSpawner::SpawnAllowed() const {
    const GallerySpawner* gallery = gallerySpawner.Get();
    if (!gallery) return false;
    const size_t rooms = gallery->ChunkList().size();
    return currentDiamonds.size() < MAX_DIAMOND_COUNT && engine::Time::time() - lastSpawnTime > MIN_SPAWN_TIME &&
           rooms > MIN_CHUNK_COUNT && rooms < MAX_CHUNK_COUNT;
}

void LightDiamondSpawner::Update() {
    if (!SpawnAllowed()) return;
    // Stamped before the attempt, because a failed one would otherwise be retried on the next
    // frame.
    lastSpawnTime = engine::Time::time();
    TrySpawn();
}

GalleryChunk* LightDiamondSpawner::ChooseRoom(const std::vector<engine::Ref<GalleryChunk>>& rooms,
                                              engine::Vector3 playerPos) {
    for (auto it = rooms.rbegin(); it != rooms.rend(); ++it) {
        GalleryChunk* room = it->Get();
        if (!room) continue;
        // Squared lengths avoid a root: a room 150 units away gives 22500 and passes, one exactly
        // 100 away gives 10000 and does not.
        const float d = (room->transform()->position() - playerPos).SqrMagnitude();
        if (d > MIN_SPAWN_SQR_DIST && d < MAX_SPAWN_SQR_DIST) return room;
    }
    return nullptr;
}

LightDiamond* LightDiamondSpawner::TrySpawn() {
    GallerySpawner* gallery = gallerySpawner.Get();
    engine::Transform* body = PlayerBody::Current();
    if (!gallery || !body) return nullptr;
    GalleryChunk* room = ChooseRoom(gallery->ChunkList(), body->position());
    if (!room) return nullptr;
    engine::Vector3 spawnPoint = room->transform()->position();
    spawnPoint.y = SPAWN_HEIGHT;
    if (Player::IsPlayerFacing(spawnPoint)) return nullptr;
    // Without a fast template a roll such as 0.95 falls back to the ordinary one.
    const bool fast = engine::Random::value() > FAST_CHANCE_ABOVE && fastLightDiamond;
    LightDiamond* original = fast ? fastLightDiamond.Get() : lightDiamond.Get();
    if (!original) return nullptr;
    LightDiamond* diamond = engine::Object::Instantiate(*original, spawnPoint, original->transform()->rotation(),
                                                        static_cast<engine::Transform*>(nullptr));
    if (!diamond) return nullptr;
    // The templates are inactive, so the copy must be switched on, and t must name its own
    // transform before Setup starts the drift.
    diamond->gameObject()->SetActive(true);
    diamond->t = engine::Ref<engine::Transform>(diamond->transform());
    diamond->Setup(room, gallery);
    currentDiamonds.emplace_back(diamond);
    return diamond;
}

}  // namespace game
