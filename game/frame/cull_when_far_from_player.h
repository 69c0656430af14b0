// CullWhenFarFromPlayer: marks an object for distance culling. On its first frame (for
// a component enabled later, the first frame after that) it registers with the
// manager; when destroyed while its scene stays loaded it unregisters. The manager then
// switches the whole object on and off. Depends on CullWhenFarFromPlayerManager.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class CullWhenFarFromPlayer : public engine::Clonable<CullWhenFarFromPlayer> {
public:
    // Activates the object when near, deactivates it otherwise.
    void SetNearPlayer(bool isNearPlayer);

    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainT);
    }
    void OnDestroy() override;

    engine::Ref<engine::Transform> mainT;
};

}  // namespace game
