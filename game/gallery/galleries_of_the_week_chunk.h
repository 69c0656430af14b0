// GalleriesOfTheWeekChunk: one room of the corridor of past weekly themes, attached to a
// room object built elsewhere (its root and the mounting points of its portals, in
// order). The corridor clones it, raises the clone out of the floor and puts a portal
// to one past theme on each point. Main thread only. Depends on the room rise and the
// engine; knows nothing of themes.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"

namespace game {

class GalleriesOfTheWeekChunk : public engine::Clonable<GalleriesOfTheWeekChunk> {
public:
    engine::Ref<engine::Transform> t;
    std::vector<engine::Ref<engine::Transform>> portalSpawnLocations;
    engine::Ref<engine::AudioSource> spawnAudioSource;

    // Makes `root` a corridor room whose portals stand on `mounts` in order.
    static GalleriesOfTheWeekChunk* Attach(engine::GameObject& root, std::vector<engine::Ref<engine::Transform>> mounts,
                                           engine::AudioSource* audio = nullptr);

    // Rises the room from 11 units below `endPos` into it.
    void MoveToPosition(engine::Vector3 endPos);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(t);
        remap(portalSpawnLocations);
        remap(spawnAudioSource);
    }
};

}  // namespace game
