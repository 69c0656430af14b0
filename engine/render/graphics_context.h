// GraphicsContext: the OpenGL context the renderer draws with, and the surface it shows
// on. Two kinds: an SDL2 window (a real window, or SDL's "offscreen" video driver when
// headless) with an OpenGL 3.3 core context, and an EGL surfaceless context on Mesa for
// GL-only tests, which has no window at all. Either way the renderer draws into its own
// screen framebuffer and the context only presents it. Everything here runs on the main
// thread. Depends on SDL2, EGL and libepoxy (in the .cpp only).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector.h"

struct SDL_Window;

namespace engine {

struct GraphicsSettings {
    int width = 1280;
    int height = 720;
    std::string title = "Overpaint";
    // No visible window: SDL's offscreen driver (a real GL context with no display).
    bool headless = false;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    // Samples per pixel of the screen framebuffer; 0 or 1 turns multisampling off.
    int msaaSamples = 4;
};

// One mode the display can show: a size in pixels and its refresh rate (0 when unknown).
struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// How the window covers the display.
enum class WindowMode { Windowed, MaximizedWindow, FullScreenWindow, ExclusiveFullScreen };

class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;

    // An SDL window with a GL 3.3 core context (falling back to GLES 3.0). In headless mode
    // SDL's offscreen driver is used unless SDL_VIDEODRIVER says otherwise. Null, with
    // `error` filled in, when no context can be made.
    static std::unique_ptr<GraphicsContext> CreateWindowed(const GraphicsSettings& settings, std::string* error);
    // A context with no surface at all (EGL on Mesa); draws only into framebuffers.
    // With `gles`, an OpenGL ES 3.0 context instead of OpenGL 3.3 core.
    static std::unique_ptr<GraphicsContext> CreateSurfaceless(std::string* error, bool gles = false);

    virtual void MakeCurrent() = 0;
    // Shows the default framebuffer (no-op without a surface).
    virtual void SwapBuffers() = 0;
    // Size in pixels of the drawable surface; (0, 0) when there is none.
    virtual Vector2Int DrawableSize() const = 0;
    virtual bool hasSurface() const = 0;
    // Requests a new window size (ignored without a window).
    virtual void SetWindowSize(int width, int height) { (void)width; (void)height; }
    virtual void SetFullscreen(bool fullscreen) { (void)fullscreen; }
    // Every mode the window's display offers, in the display's own order; empty without one.
    virtual std::vector<DisplayMode> DisplayModes() const { return {}; }
    // The window's size in screen coordinates; (0, 0) without a window.
    virtual Vector2Int WindowSize() const { return {0, 0}; }
    virtual WindowMode windowMode() const { return WindowMode::Windowed; }
    // True when the swap interval could be set.
    virtual bool SetVSync(bool on) { (void)on; return false; }
    // The swap interval in effect as the driver reports it (0: the swap does not wait).
    virtual int SwapInterval() const { return 0; }
    // The refresh rate of the display the surface is on, in Hz; 0 when unknown.
    virtual int RefreshRate() const { return 0; }
    virtual SDL_Window* window() const { return nullptr; }

    bool isGLES() const { return gles; }
    const std::string& description() const { return info; }

protected:
    bool gles = false;
    std::string info;
};

}  // namespace engine
