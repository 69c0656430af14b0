// GotWPreviewHallOfFame: in the main gallery, a preview of this week's theme: its
// mounting points are filled from the hall-of-fame list of the theme running this week.
// It waits only for the theme list (the feed makes its own request); inside a theme
// gallery, or when no theme runs this week, it places nothing.
// Main thread only. Depends on the art feed and the weekly themes (through
// SpecialGalleryFeed) and the engine.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"

namespace game {

class GotWPreviewHallOfFame : public engine::Clonable<GotWPreviewHallOfFame> {
public:
    std::vector<engine::Ref<engine::Transform>> spawnLocations;

    void Start() override;

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(spawnLocations);
    }

private:
    engine::Routine FillWhenThemesLoaded();
};

}  // namespace game
