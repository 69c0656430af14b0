// The SDL2 backend of PlatformHooks: clipboard, text input, IME rectangle, relative mouse
// mode and cursor visibility through SDL's video subsystem. Every hook does nothing while
// SDL's video is not running (headless runs without a window, logic tests). InputSystem
// installs it; nothing else needs to. This header stays free of SDL's own headers.
#pragma once

#include "engine/input/platform_hooks.h"

namespace engine {

PlatformHooks SdlPlatformHooks();

}  // namespace engine
