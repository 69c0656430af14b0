/*
 * Walks from an object to the top of the scene, combining enabled groups by multiplying alphas and
 * requiring both flags throughout.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace engine {

CanvasGroup::Effect CanvasGroup::EffectAt(const GameObject* object) {
    Effect e;
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the whole object, so groups beside an ignoring one still count.
        if (stop) break;
    }
    return e;
}

}  // namespace engine
