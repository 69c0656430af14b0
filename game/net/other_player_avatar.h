// One other player's ghost in the gallery: the root transform that glides to each
// reported pose and the name shown above it. The figure and its label's look come with
// the museum's templates; this is the part the presence logic drives.
// Depends on the engine's components only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class OtherPlayerAvatar : public engine::Clonable<OtherPlayerAvatar> {
public:
    // The avatar's root transform; its own object's when unset.
    engine::Ref<engine::Transform> mainT;
    // The text above the figure.
    std::string usernameText;

    engine::Transform* Root() const { return mainT ? mainT.Get() : transform(); }
    // Shows `text` over the figure; a label component may listen by overriding.
    virtual void SetUsername(std::string_view text) { usernameText = std::string(text); }

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainT);
    }
};

}  // namespace game
