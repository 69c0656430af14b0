// CanvasGroup: fades and disables a whole subtree of the interface at once. Alpha multiplies
// down the tree; a group that is not interactable makes every control below it ignore
// input; one that does not block raycasts lets the pointer through to what is beneath.
// Depends on the object model only.
#pragma once

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Clonable<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the effect of groups further up.
    bool ignoreParentGroups = false;

    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // The combined effect of every enabled group on `object` and above it.
    static Effect EffectAt(const class GameObject* object);
};

}  // namespace engine
