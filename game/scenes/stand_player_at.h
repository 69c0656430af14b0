// StandPlayerAt: moves the scene's player to a spot on the floor, looking along `yaw`
// (degrees from +z), once the scene has settled (the rooms around the entrance have risen,
// so there is floor to stand on), then removes itself. The programs use it for a chosen
// first view (screenshots, browser checks). Depends on the player only.
#pragma once

#include "engine/core/component.h"

namespace game {

class StandPlayerAt final : public engine::Clonable<StandPlayerAt> {
public:
    float x = 0, z = 0, yaw = 0;
    void Update() override;

private:
    static constexpr int SETTLE_FRAMES = 150;
    int frames = 0;
};

}  // namespace game
