// GuardSpawner: posts guards in about a third of a gallery room's guard spots, all at
// once, as the room is built. The scene holds one; it answers the rooms' guard hook while
// it lives. Guards are children of their spots and go away with the room.
// Depends on the character and the gallery's rooms.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "game/dialogue/npc.h"

namespace game {

class GuardSpawner : public engine::Clonable<GuardSpawner> {
public:
    // A spot gets a guard when a draw from 0..1 is above this.
    static constexpr float PLACE_ABOVE = 0.7f;

    inline static engine::Ref<GuardSpawner> instance;
    std::vector<engine::Ref<NPC>> guardTemplates;

    void Awake() override;
    void OnDestroy() override;

    void SpawnGuardsAtSpawnLocations(const std::vector<engine::Ref<engine::Transform>>& spawnLocations);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(guardTemplates);
    }
};

}  // namespace game
