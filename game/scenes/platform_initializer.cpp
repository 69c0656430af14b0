// PlatformInitializer: start-up steps in their fixed order.
#include "game/scenes/platform_initializer.h"

#include "game/player/input_util.h"
#include "game/net/liked_painting_log.h"

namespace game {

void PlatformInitializer::Start() { (void)StartRoutine(Run()); }

engine::Routine PlatformInitializer::Run() {
    LikedPaintingLog::AOTEnsure();
    InputUtil::LoadControlOverrides();
    co_await engine::NextFrame{};
    runtime.finished = true;
}

}  // namespace game
