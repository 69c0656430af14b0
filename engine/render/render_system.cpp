// The render stage of the frame, screenshots and the graphics settings. See render_system.h.
#include "engine/render/render_system.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gpu_device.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_hooks.h"

namespace engine {

namespace detail {
// Defined in render_hooks.cpp but not declared in its header, so this declaration must be kept in
// step with it by hand.
std::vector<RenderHook*> SortedHooks();
}

namespace {
// The system that Screen and QualitySettings act on; not owned. Each factory keeps the former
// value in previousSystem before taking its place, so systems nest like a stack.
RenderSystem* g_currentSystem = nullptr;
}

std::unique_ptr<RenderSystem> RenderSystem::CreateWindowed(const GraphicsSettings& settings, std::string* error) {
    // The reason is gathered locally, so it reaches the log even when the caller passes no error
    // string.
    std::string why;
    auto ctx = GraphicsContext::CreateWindowed(settings, &why);
    if (!ctx) {
        Log::Error("No graphics: " + why);
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<RenderSystem> rs(new RenderSystem());
    rs->config = settings;
    rs->size = {settings.width, settings.height};
    rs->ctx = std::move(ctx);
    rs->device = std::make_unique<GpuDevice>(rs->ctx->isGLES());
    Log::Info("Graphics: " + rs->ctx->description());
    // The requested size is only a first guess; this replaces it with what the window really
    // offers and passes that to the device.
    rs->UpdateScreenSize();
    rs->previousSystem = g_currentSystem;
    g_currentSystem = rs.get();
    return rs;
}

std::unique_ptr<RenderSystem> RenderSystem::CreateSurfaceless(int width, int height, std::string* error, bool gles) {
    std::string why;
    auto ctx = GraphicsContext::CreateSurfaceless(&why, gles);
    if (!ctx) {
        Log::Error("No graphics: " + why);
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<RenderSystem> rs(new RenderSystem());
    rs->config.width = width;
    rs->config.height = height;
    rs->config.headless = true;
    // Multisampling starts off here whatever the settings' default is; SetMultisampling can still
    // turn it on later.
    rs->config.msaaSamples = 0;
    rs->size = {width, height};
    rs->ctx = std::move(ctx);
    rs->device = std::make_unique<GpuDevice>(rs->ctx->isGLES());
    rs->UpdateScreenSize();
    rs->previousSystem = g_currentSystem;
    g_currentSystem = rs.get();
    return rs;
}

// Makes neither context nor device, so it cannot fail. Sizes and settings still answer, while code
// that needs graphics must test `device` first.
std::unique_ptr<RenderSystem> RenderSystem::CreateNull(int width, int height) {
    std::unique_ptr<RenderSystem> rs(new RenderSystem());
    rs->config.width = width;
    rs->config.height = height;
    rs->config.headless = true;
    rs->size = {width, height};
    rs->previousSystem = g_currentSystem;
    g_currentSystem = rs.get();
    return rs;
}

RenderSystem::~RenderSystem() {
    Shutdown();
    if (g_currentSystem == this) g_currentSystem = previousSystem;
}

RenderSystem* RenderSystem::Current() { return g_currentSystem; }

// The order matters: the exit screenshot still needs the device, the device must go while its
// context is current, and the context goes last. A second call finds all three gone and does
// nothing, so calling this before the destructor is allowed.
void RenderSystem::Shutdown() {
    if (!exitScreenshot.empty()) {
        exitScreenshotOk = SaveScreenshot(exitScreenshot);
        exitScreenshot.clear();
    }
    if (device) {
        ctx->MakeCurrent();
        device.reset();
    }
    ctx.reset();
}

void RenderSystem::KeepGpuContentsOnCpu() {
    if (!device) return;
    ctx->MakeCurrent();
    device->KeepContentsOnCpu();
}

// The old device is abandoned and destroyed before the context is made current again for its
// replacement. The new device knows no earlier settings, so the size is passed on at once and
// vsync is marked for the next Render(). Returns false when there were no graphics to restore.
bool RenderSystem::RestoreAfterContextLoss() {
    if (!device || !ctx) return false;
    device->Abandon();
    device.reset();
    ctx->MakeCurrent();
    device = std::make_unique<GpuDevice>(ctx->isGLES());
    vsyncDirty = true;
    UpdateScreenSize();
    Log::Info("Graphics restored: " + ctx->description());
    return true;
}

// Render() calls this every frame, so a resized window is noticed without an event. With a window
// the drawable's pixels win over the config: 1280 x 720 asked for and 2560 x 1440 drawable gives
// 2560 x 1440. A drawable with a zero side, as a minimised window may have, keeps the last size.
void RenderSystem::UpdateScreenSize() {
    if (!device) return;
    if (ctx->hasSurface()) {
        Vector2Int drawable = ctx->DrawableSize();
        if (drawable.x > 0 && drawable.y > 0) size = drawable;
    } else {
        size = {config.width, config.height};
    }
    device->SetScreenSize(size.x, size.y, config.msaaSamples);
    msaaDirty = false;
}

// Only notes the wish; Render() hands it to the context at the start of the next frame that is
// drawn.
void RenderSystem::SetVSync(bool on) {
    config.vsync = on;
    vsyncDirty = true;
}

void RenderSystem::SetMultisampling(int samples) {
    config.msaaSamples = samples;
    msaaDirty = true;
}

void RenderSystem::SetScreenSize(int width, int height) {
    config.width = width;
    config.height = height;
    if (ctx && ctx->hasSurface()) ctx->SetWindowSize(width, height);
    // With a device, `size` waits for the next UpdateScreenSize(), so it stays in step with what
    // the device was given. Without one that method returns early, so the size must be set here.
    if (!device) size = {width, height};
}

void RenderSystem::SetFullscreen(bool on) {
    config.fullscreen = on;
    if (ctx) ctx->SetFullscreen(on);
}

bool RenderSystem::GetDisplayTiming(DisplayTiming& out) {
    if (!device || !ctx->hasSurface()) return false;
    // Asked of the driver once a second at most: the display's mode rarely changes and
    // the swap interval only when SetVSync applies, which resets the cache.
    if (displayTimingFrames <= 0) {
        cachedTiming.refreshRate = ctx->RefreshRate();
        cachedTiming.vsyncRequested = ctx->SwapInterval() != 0;
        // The countdown is in calls: this one leaves 59, the next 59 use the cached values, and
        // the one after them asks again.
        displayTimingFrames = 60;
    }
    --displayTimingFrames;
    out = cachedTiming;
    return true;
}

// Holds one path: a second request before the next frame replaces the first.
void RenderSystem::RequestScreenshot(const std::string& path) { pendingScreenshot = path; }

void RenderSystem::Render() {
    // A pending screenshot is kept while suspended and taken in the first frame drawn afterwards.
    if (suspended) return;
    if (!device) {
        if (!pendingScreenshot.empty()) {
            Log::Error("No screenshot without graphics: " + pendingScreenshot);
            // Dropped so that the error is logged once, not every frame.
            pendingScreenshot.clear();
        }
        return;
    }
    device->CollectReleased();
    device->StartFrame();
    if (vsyncDirty) {
        ctx->SetVSync(config.vsync);
        vsyncDirty = false;
        displayTimingFrames = 0;
    }
    UpdateScreenSize();

    // Stays false when every camera renders into a texture. Nothing has then covered the screen,
    // so it is cleared to black below instead of showing old contents.
    bool screenDrawn = false;
    for (Camera* cam : Camera::allCameras()) {
        if (!cam->targetTexture) screenDrawn = true;
        cam->Render();
    }
    // The last camera may have left its texture bound; null means the screen, where the overlay
    // belongs.
    device->BindTarget(nullptr);
    if (!screenDrawn) device->Clear(true, Color::Black(), true);

    // Static so that its reserved memory lasts from frame to frame. The device may have changed
    // since, so Reset() must come before any other use in the frame.
    static QuadBatch overlay(nullptr);
    overlay.Reset(device.get());
    overlay.SetViewProjection(ScreenProjection(size));
    overlay.SetTargetSize(size);
    overlay.SetDepthTest(false);
    for (RenderHook* hook : detail::SortedHooks()) hook->DrawOverlay(overlay, size);
    overlay.Flush();

    // Taken after the overlay, so the interface is in the picture, and before Present, since a
    // swap may leave the buffer's contents undefined.
    if (!pendingScreenshot.empty()) {
        SaveScreenshot(pendingScreenshot);
        pendingScreenshot.clear();
    }
    device->Present(*ctx);
    // A GL error means a renderer bug; say so once per frame rather than not at all.
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        // GL can hold several error flags and returns one per call. Draining them keeps this
        // frame's errors out of the next frame's report; the limit ends the loop if the driver
        // never stops reporting.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", err);
        Log::Warning(std::string("OpenGL error during the frame: ") + code);
    }
    // Copied after Present, so its work is counted too, and before the counters start over.
    lastStats = device->stats;
    device->ResetStats();
}

void RenderSystem::WaitForGpu() {
    if (device) glFinish();
}

std::shared_ptr<Texture2D> RenderSystem::CaptureScreen() {
    if (!device) return nullptr;
    Vector2Int s = device->screenSize();
    auto tex = std::make_shared<Texture2D>(s.x, s.y);
    tex->name = "Screenshot";
    device->ReadPixels(nullptr, {0, 0, s.x, s.y}, tex->MutablePixels32().data(), s.x);
    // The screen's alpha is whatever blending left; a screenshot is opaque.
    for (Color32& c : tex->MutablePixels32()) c.a = 255;
    tex->Apply();
    return tex;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    auto tex = CaptureScreen();
    if (!tex) {
        Log::Error("No screenshot without graphics: " + path);
        return false;
    }
    std::vector<uint8_t> png = tex->EncodeToPNG();
    std::ofstream out(path, std::ios::binary);
    // A file that failed to open makes the write fail as well, so this one test covers both.
    if (png.empty() || !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
        Log::Error("Could not write screenshot: " + path);
        return false;
    }
    Log::Info("Screenshot written: " + path);
    return true;
}

// ---- Screen and QualitySettings ----

int Screen::width() { return g_currentSystem ? g_currentSystem->screenSize().x : 1280; }
int Screen::height() { return g_currentSystem ? g_currentSystem->screenSize().y : 720; }
void Screen::SetResolution(int width, int height, bool fullscreen) {
    if (!g_currentSystem) return;
    g_currentSystem->SetScreenSize(width, height);
    g_currentSystem->SetFullscreen(fullscreen);
}

// Unlike SetResolution, checks the size first and reads the window back afterwards. On refusal it
// returns false with the reason in `error`, if given.
bool Screen::TrySetResolution(int width, int height, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0) return refuse("not a screen size");
    if (!g_currentSystem) return refuse("no screen");
    GraphicsContext* ctx = g_currentSystem->context();
    if (!ctx || !ctx->hasSurface()) {
        g_currentSystem->SetScreenSize(width, height);
        return true;
    }
    const std::vector<DisplayMode> modes = ctx->DisplayModes();
    // An empty list gives nothing to check against, so any positive size is let through.
    const bool offered = modes.empty() || std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
                             return m.width == width && m.height == height;
                         });
    if (!offered) return refuse("the display does not offer " + std::to_string(width) + " x " + std::to_string(height));
    const Vector2Int before = ctx->WindowSize();
    g_currentSystem->SetScreenSize(width, height);
    // A full-screen window keeps the display's size; the new size is what it returns to.
    if (ctx->windowMode() != WindowMode::Windowed) return true;
    const Vector2Int after = ctx->WindowSize();
    if (after.x == width && after.y == height) return true;
    // Goes back through SetScreenSize so that the config returns along with the window. Asked for
    // 1920 x 1080 and given 1920 x 1050, the window gets its former size again.
    g_currentSystem->SetScreenSize(before.x, before.y);
    return refuse("the window did not take " + std::to_string(width) + " x " + std::to_string(height));
}

std::vector<DisplayMode> Screen::resolutions() {
    GraphicsContext* ctx = g_currentSystem ? g_currentSystem->context() : nullptr;
    return ctx ? ctx->DisplayModes() : std::vector<DisplayMode>{};
}

DisplayMode Screen::currentResolution() {
    GraphicsContext* ctx = g_currentSystem ? g_currentSystem->context() : nullptr;
    if (ctx && ctx->hasSurface()) {
        const Vector2Int s = ctx->WindowSize();
        return {s.x, s.y, 0};
    }
    return {width(), height(), 0};
}

WindowMode Screen::windowMode() {
    GraphicsContext* ctx = g_currentSystem ? g_currentSystem->context() : nullptr;
    if (ctx && ctx->hasSurface()) return ctx->windowMode();
    return g_currentSystem && g_currentSystem->settings().fullscreen ? WindowMode::FullScreenWindow
                                                                     : WindowMode::Windowed;
}

void Screen::SetWindowMode(WindowMode mode) {
    // There is only an on/off switch underneath, so every mode other than Windowed asks for the
    // same full screen.
    if (g_currentSystem) g_currentSystem->SetFullscreen(mode != WindowMode::Windowed);
}

void QualitySettings::SetVSyncCount(int count) {
    // Counts above 1 are not kept: setting 2 turns vsync on and vSyncCount() then returns 1.
    if (g_currentSystem) g_currentSystem->SetVSync(count > 0);
}
int QualitySettings::vSyncCount() { return g_currentSystem && g_currentSystem->settings().vsync ? 1 : 0; }
void QualitySettings::SetAntiAliasing(int samples) {
    if (g_currentSystem) g_currentSystem->SetMultisampling(samples);
}
void QualitySettings::SetFrameRateCap(int fps) {
    if (Engine* e = Engine::Current()) e->SetFrameRateCap(fps);
}
int QualitySettings::frameRateCap() {
    Engine* e = Engine::Current();
    return e ? static_cast<int>(e->frameRateCap()) : 0;
}
int QualitySettings::antiAliasing() {
    if (!g_currentSystem) return 0;
    int s = g_currentSystem->settings().msaaSamples;
    // One sample per pixel is no antialiasing, so 1 reads back as 0, while 4 stays 4.
    return s > 1 ? s : 0;
}

}  // namespace engine
