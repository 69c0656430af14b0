// SDL2 calls behind the platform hooks (see the header).
#include "engine/input/sdl_platform_hooks.h"

#include <SDL.h>

namespace engine {
namespace {

// Builds a hook table whose entries call SDL directly. Each hook asks whether video is running
// when it is called, not when the table is built, so the table can be installed before video
// starts and goes quiet again once it stops.
bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

PlatformHooks SdlPlatformHooks() {
    PlatformHooks hooks;
    hooks.clipboardGet = [] {
        if (!VideoReady()) return std::string();
        char* text = SDL_GetClipboardText();
        // SDL may return null, which becomes an empty string. The text is copied first because the
        // buffer must go back through SDL_free.
        std::string s = text ? text : "";
        SDL_free(text);
        return s;
    };
    hooks.clipboardSet = [](const std::string& text) {
        if (VideoReady()) SDL_SetClipboardText(text.c_str());
    };
    hooks.textInputStart = [](const TextInputKind&) {
        if (VideoReady()) SDL_StartTextInput();
    };
    hooks.textInputStop = [] {
        if (VideoReady()) SDL_StopTextInput();
    };
    hooks.textInputRect = [](int x, int y, int width, int height) {
        if (!VideoReady()) return;
        SDL_Rect rect{x, y, width, height};
        SDL_SetTextInputRect(&rect);
    };
    hooks.relativeMouse = [](bool on) {
        if (VideoReady()) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    };
    hooks.cursorVisible = [](bool visible) {
        if (VideoReady()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    };
    return hooks;
}

}  // namespace engine
