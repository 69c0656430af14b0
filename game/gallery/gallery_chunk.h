// GalleryChunk: one room of the endless gallery, cloned from a room template. On its first
// frame it waits for the art feed and asks it to hang paintings on its mounting points,
// and hands its ghost and guard spawn points to whoever spawns hazards.
// MoveToPosition raises a room out of the floor (also used by the corridors).
// Main thread only. Depends on the art feed, the settings' effects volume, the frame's
// animation routines and the engine.
#pragma once

#include <functional>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {

struct ChunkIndex {
    int32_t x = 0, y = 0;
    friend bool operator==(ChunkIndex a, ChunkIndex b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(ChunkIndex a, ChunkIndex b) { return !(a == b); }
};

class GalleryChunk : public engine::Clonable<GalleryChunk> {
public:
    static constexpr float RISE_TIME = 1.5f;
    static constexpr int SOUND_DELAY_FRAMES = 3;

    engine::Ref<engine::Transform> t;
    std::vector<engine::Ref<engine::Transform>> paintingSpawnLocations;
    std::vector<engine::Ref<engine::Transform>> ghostSpawnLocations;
    std::vector<engine::Ref<engine::Transform>> guardSpawnLocations;
    engine::Ref<engine::AudioSource> spawnAudioSource;
    ChunkIndex chunkIndex;

    // Hooks for the hazards that build on the rooms; unset, nothing is spawned.
    inline static std::function<void(GalleryChunk&, const std::vector<engine::Ref<engine::Transform>>&)> ghostSpawner;
    inline static std::function<void(GalleryChunk&, const std::vector<engine::Ref<engine::Transform>>&)> guardSpawner;

    // Places `t` RISE offset below `endPos` (endPos.y + startYOffset) and eases it up to
    // `endPos` over RISE_TIME (ease-out cubic); the sound plays three frames in, at the
    // effects volume. Routines run on `routineHost`.
    static void MoveToPosition(engine::Vector3 endPos, engine::AudioSource* audioSource, engine::Transform& t,
                               engine::Component& routineHost, float startYOffset);
    void MoveToPosition(engine::Vector3 endPos, float startYOffset);

    void Start() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(t);
        for (auto& r : paintingSpawnLocations) remap(r);
        for (auto& r : ghostSpawnLocations) remap(r);
        for (auto& r : guardSpawnLocations) remap(r);
        remap(spawnAudioSource);
    }

private:
    engine::Routine LoadPaintings();
};

}  // namespace game
