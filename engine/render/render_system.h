// RenderSystem: the renderer's EngineSystem. It owns the graphics context and the GPU
// device and, at the engine's Render stage, draws every enabled camera (lowest depth
// first), then the render hooks' overlays, writes a requested screenshot and presents.
// Three ways to make one: a window (or SDL's offscreen driver when headless), an EGL
// surfaceless context for GL-only tests, or a null renderer with no GL at all, where
// components, textures and materials still work and nothing is drawn (--no-render and
// game-logic tests). Vertical sync, multisampling and the screen size may be changed
// while running. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/graphics_context.h"
#include "engine/render/render_stats.h"
#include "engine/render/texture.h"

namespace engine {

class GpuDevice;

class RenderSystem : public EngineSystem {
public:
    // A window per settings (headless: SDL's offscreen driver). Null, with `error` set,
    // when no GL context can be made.
    static std::unique_ptr<RenderSystem> CreateWindowed(const GraphicsSettings& settings, std::string* error = nullptr);
    // A surfaceless EGL context drawing into a screen framebuffer of the given size.
    static std::unique_ptr<RenderSystem> CreateSurfaceless(int width, int height, std::string* error = nullptr,
                                                           bool gles = false);
    // No GL at all: nothing is drawn; Screen reports the given size.
    static std::unique_ptr<RenderSystem> CreateNull(int width, int height);
    ~RenderSystem() override;

    // The render system alive now (the latest made that still lives), or null.
    static RenderSystem* Current();

    void Render() override;
    void Shutdown() override;
    // A window's display: its refresh rate and whether the swap waits for it.
    bool GetDisplayTiming(DisplayTiming& out) override;

    bool hasGraphics() const { return device != nullptr; }
    GraphicsContext* context() const { return ctx.get(); }
    Vector2Int screenSize() const { return size; }
    const GraphicsSettings& settings() const { return config; }

    // Applied at the next frame.
    void SetVSync(bool on);
    void SetMultisampling(int samples);
    void SetScreenSize(int width, int height);
    void SetFullscreen(bool on);

    // Writes the next finished frame to a PNG file (before it is presented).
    void RequestScreenshot(const std::string& path);
    // Writes the last frame drawn to a PNG file when the system shuts down (the end of a
    // run of --frames N). exitScreenshotWritten() tells whether that worked.
    void ScreenshotAtExit(const std::string& path) { exitScreenshot = path; }
    bool exitScreenshotWritten() const { return exitScreenshotOk; }
    // What the screen shows now (the last frame drawn), or null without graphics.
    std::shared_ptr<Texture2D> CaptureScreen();
    // CaptureScreen written as PNG; false (logged) when nothing could be written.
    bool SaveScreenshot(const std::string& path);

    // The context may go away soon (a browser page being hidden): what exists only on the
    // GPU is copied to the CPU, so a restore shows the same pictures.
    void KeepGpuContentsOnCpu();
    // The platform lost the context and gave it back empty: a new device on it re-creates
    // every GPU object from what the CPU keeps. False without graphics.
    bool RestoreAfterContextLoss();
    // While suspended (the context is lost) frames draw nothing and present nothing.
    void SetSuspended(bool on) { suspended = on; }
    bool isSuspended() const { return suspended; }

    // Blocks until the GPU has finished everything issued so far (benchmarks, timing).
    void WaitForGpu();

    // Draw calls and triangles of the last frame (cameras and overlays together).
    const RenderStats& lastFrameStats() const { return lastStats; }

private:
    RenderSystem() = default;
    void UpdateScreenSize();

    std::unique_ptr<GraphicsContext> ctx;
    std::unique_ptr<GpuDevice> device;
    GraphicsSettings config;
    Vector2Int size{1280, 720};
    bool vsyncDirty = false;
    bool suspended = false;
    DisplayTiming cachedTiming;
    int displayTimingFrames = 0;  // frames left before the display is asked again
    bool msaaDirty = true;
    std::string pendingScreenshot;
    std::string exitScreenshot;
    bool exitScreenshotOk = false;
    RenderStats lastStats;
    RenderSystem* previousSystem = nullptr;  // current before this one; current again after it
};

// The screen's size, as the current render system sees it.
struct Screen {
    static int width();
    static int height();
    static void SetResolution(int width, int height, bool fullscreen);
    // Switches the window to `width` x `height` in its current window mode. A size the
    // display does not offer, or one the window does not take, leaves the previous size in
    // place and returns false with the reason in `error`. Without a window the size is
    // simply what Screen reports from then on.
    static bool TrySetResolution(int width, int height, std::string* error = nullptr);
    // The modes the display offers (empty without a window, or when it lists none).
    static std::vector<DisplayMode> resolutions();
    // The window's size as a mode of the display (the screen size without a window).
    static DisplayMode currentResolution();
    static WindowMode windowMode();
    // Only windowed and full-screen window are set this way; the others count as full screen.
    static void SetWindowMode(WindowMode mode);
};

// The system's web browser.
struct SystemBrowser {
    // Opens `url` in the user's browser; false when the system could not.
    static bool Open(const std::string& url);
};

// Graphics settings the settings screen applies while running.
struct QualitySettings {
    // 0: no vertical sync; 1 or more: sync to the display.
    static void SetVSyncCount(int count);
    static int vSyncCount();
    // Samples per pixel: 0 (off), 2, 4 or 8.
    static void SetAntiAliasing(int samples);
    static int antiAliasing();
    // The frame rate cap of a game in a window (see Engine::SetFrameRateCap): 0 follows
    // the display's refresh rate, above 0 caps at that rate, below 0 removes the cap.
    static void SetFrameRateCap(int fps);
    static int frameRateCap();
};

}  // namespace engine
