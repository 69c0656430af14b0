// GhostSpawner: fills a gallery room's ghost spots with ghost characters as the room is
// built: most spots get one, a spot per frame so a room never stalls a frame. The scene
// holds one; it answers the rooms' ghost hook while it lives. Ghosts are children of their
// spots and go away with the room. Depends on the character and the gallery's rooms.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/dialogue/npc.h"

namespace game {

class GhostSpawner : public engine::Clonable<GhostSpawner> {
public:
    // A spot stays empty when a draw from 0..1 is not above this.
    static constexpr float SKIP_CHANCE = 0.2f;

    inline static engine::Ref<GhostSpawner> instance;
    std::vector<engine::Ref<NPC>> ghostTemplates;
    std::vector<engine::Ref<NPC>> currentGhosts;

    void Awake() override;
    void OnDestroy() override;

    void SpawnGhostsAtSpawnLocations(const std::vector<engine::Ref<engine::Transform>>& spawnLocations);
    // Refills currentGhosts with every template and returns it.
    const std::vector<engine::Ref<NPC>>& GetCurrentGhosts();
    engine::Routine SpawnGhosts(std::vector<engine::Ref<engine::Transform>> spawnLocations);

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(ghostTemplates);
        remap(currentGhosts);
    }
};

}  // namespace game
