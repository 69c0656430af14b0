// MyPaintingsChunk: one room of the my-paintings or liked-paintings corridor, attached to
// a room object built elsewhere (its root and its mounting points, in hanging order).
// The corridor clones it and raises the clone out of the floor.
// Main thread only. Depends on the room rise and the engine; knows nothing of paintings.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {

class MyPaintingsChunk : public engine::Clonable<MyPaintingsChunk> {
public:
    engine::Ref<engine::Transform> t;
    std::vector<engine::Ref<engine::Transform>> canvasSpawnLocations;
    engine::Ref<engine::AudioSource> spawnAudioSource;

    // Makes `root` a corridor room whose canvases hang on `mounts` in order.
    static MyPaintingsChunk* Attach(engine::GameObject& root, std::vector<engine::Ref<engine::Transform>> mounts,
                                    engine::AudioSource* audio = nullptr);

    // Rises the room from 11 units below `endPos` into it.
    void MoveToPosition(engine::Vector3 endPos);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(t);
        remap(canvasSpawnLocations);
        remap(spawnAudioSource);
    }
};

}  // namespace game
