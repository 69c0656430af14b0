// LightDiamondSpawner: once the endless gallery has grown past MIN_CHUNK_COUNT rooms, every
// MIN_SPAWN_TIME seconds it tries to put a light diamond in a distant room: the newest room
// between 100 and 200 units from the player, unless the player is looking that way (the
// attempt then counts as made). About one spawn in seventeen takes the fast variant. At
// most MAX_DIAMOND_COUNT diamonds for as long as the spawner lives, shot ones included.
// Main thread only. Depends on the gallery's rooms, the player and LightDiamond.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "game/attractions/light_diamond.h"
#include "game/gallery/gallery_spawner.h"

namespace game {

class LightDiamondSpawner : public engine::Clonable<LightDiamondSpawner> {
public:
    static constexpr float MIN_SPAWN_SQR_DIST = 10000;
    static constexpr float MAX_SPAWN_SQR_DIST = 40000;
    static constexpr size_t MIN_CHUNK_COUNT = 25;
    static constexpr size_t MAX_CHUNK_COUNT = 1000;
    static constexpr float MIN_SPAWN_TIME = 9;
    static constexpr size_t MAX_DIAMOND_COUNT = 10;
    static constexpr float SPAWN_HEIGHT = 5.5f;
    static constexpr float FAST_CHANCE_ABOVE = 0.94f;

    // Editor-set: the two inactive templates and the gallery.
    engine::Ref<LightDiamond> lightDiamond;
    engine::Ref<LightDiamond> fastLightDiamond;
    engine::Ref<GallerySpawner> gallerySpawner;

    std::vector<engine::Ref<LightDiamond>> currentDiamonds;
    float lastSpawnTime = 0;

    void Update() override;
    // Whether an attempt may be made now.
    bool SpawnAllowed() const;
    // One attempt; returns the new diamond, or nullptr.
    LightDiamond* TrySpawn();
    // The newest of `rooms` whose squared distance from `playerPos` is strictly between
    // the two limits, or nullptr.
    static GalleryChunk* ChooseRoom(const std::vector<engine::Ref<GalleryChunk>>& rooms, engine::Vector3 playerPos);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(lightDiamond);
        remap(fastLightDiamond);
        remap(gallerySpawner);
    }
};

}  // namespace game
