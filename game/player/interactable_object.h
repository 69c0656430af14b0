// InteractableObject: the base of everything the player can use (canvases, characters,
// the kiosk, portals, easel levers, horses). The player targets one at a time and shows
// its verb in the HUD prompt; what using it does is chosen by the player per kind.
// Depends on the engine's object model only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector.h"

namespace game {

class InteractableObject : public engine::Component {
public:
    engine::Ref<engine::Transform> t;   // the transform used for facing tests
    engine::Ref<engine::GameObject> go; // its own scene object
    bool isNear = false;                // currently targeted

    // Creation: takes its object and its facing transform. Kinds that override it call it.
    void Awake() override {
        go = engine::Ref<engine::GameObject>(gameObject());
        t = engine::Ref<engine::Transform>(GetT());
    }
    // The transform whose forward axis the facing test uses; by default its own.
    virtual engine::Transform* GetT() { return transform(); }
    // The localised verb of the HUD prompt ("paint", "talk" ...).
    virtual std::string InteractVerb() const = 0;
    // Whether the object can be used now.
    virtual bool Interactable() const = 0;
    // Whether the player must look the same way as the object faces to target it.
    virtual bool MustBeFacing() const = 0;
    // The object became (or stopped being) the player's target.
    virtual void OnNearChanged(bool near, engine::Vector3 playerFaceDirection) {
        (void)playerFaceDirection;
        isNear = near;
    }

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(t);
        remap(go);
    }
};

}  // namespace game
