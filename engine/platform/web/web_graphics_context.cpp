// The browser's graphics context: a WebGL2 context (OpenGL ES 3.0, so the renderer takes
// its GLES path) on the page's canvas, which fills the page. The canvas's pixel size
// follows its CSS size times the device pixel ratio, checked each presented frame, so a
// resize or a phone turning round needs no event of its own. The browser shows the frame
// when the frame callback returns: SwapBuffers only keeps the size in step. Also the system
// browser: a link opens in a new tab. Depends on emscripten's html5.h only; no SDL, no EGL.
#include "engine/render/graphics_context.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

constexpr const char* CANVAS = "#canvas";

std::string Describe() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

class WebGlContext final : public GraphicsContext {
public:
    ~WebGlContext() override {
        if (handle > 0) emscripten_webgl_destroy_context(handle);
    }

    bool Open(const GraphicsSettings& s, std::string* error) {
        EmscriptenWebGLContextAttributes attr;
        emscripten_webgl_init_context_attributes(&attr);
        attr.majorVersion = 2;
        attr.minorVersion = 0;
        // The renderer draws into its own framebuffer (multisampled there) and blits it
        // to the canvas, so the canvas's own buffer needs neither depth nor samples.
        attr.alpha = false;
        attr.depth = false;
        attr.stencil = false;
        attr.antialias = false;
        attr.premultipliedAlpha = false;
        attr.preserveDrawingBuffer = false;
        attr.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
        attr.failIfMajorPerformanceCaveat = false;
        handle = emscripten_webgl_create_context(CANVAS, &attr);
        if (handle <= 0) {
            if (error) *error = "this browser offers no WebGL2 context";
            return false;
        }
        emscripten_webgl_make_context_current(handle);
        gles = true;
        SyncCanvasSize();
        (void)s;
        info = "WebGL2, " + Describe();
        return true;
    }

    void MakeCurrent() override { emscripten_webgl_make_context_current(handle); }
    void SwapBuffers() override { SyncCanvasSize(); }
    Vector2Int DrawableSize() const override {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(CANVAS, &w, &h);
        return {w, h};
    }
    bool hasSurface() const override { return true; }
    void SetFullscreen(bool fullscreen) override {
        if (fullscreen) {
            EmscriptenFullscreenStrategy strategy{};
            strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
            strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_HIDEF;
            strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
            // Browsers grant full screen only inside a user gesture: deferred to the next one.
            emscripten_request_fullscreen_strategy(CANVAS, 1, &strategy);
        } else {
            emscripten_exit_fullscreen();
        }
    }
    Vector2Int WindowSize() const override {
        double w = 0, h = 0;
        emscripten_get_element_css_size(CANVAS, &w, &h);
        return {static_cast<int>(w), static_cast<int>(h)};
    }
    WindowMode windowMode() const override {
        EmscriptenFullscreenChangeEvent status{};
        if (emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen)
            return WindowMode::FullScreenWindow;
        return WindowMode::Windowed;
    }
    // The browser paces frames with the display (requestAnimationFrame).
    bool SetVSync(bool on) override { return on; }
    int SwapInterval() const override { return 1; }

private:
    void SyncCanvasSize() {
        double cssW = 0, cssH = 0;
        if (emscripten_get_element_css_size(CANVAS, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return;
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
        const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
        int curW = 0, curH = 0;
        emscripten_get_canvas_element_size(CANVAS, &curW, &curH);
        if (curW != w || curH != h) emscripten_set_canvas_element_size(CANVAS, w, h);
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
};

}  // namespace

std::unique_ptr<GraphicsContext> GraphicsContext::CreateWindowed(const GraphicsSettings& settings,
                                                                 std::string* error) {
    auto ctx = std::make_unique<WebGlContext>();
    if (!ctx->Open(settings, error)) return nullptr;
    return ctx;
}

std::unique_ptr<GraphicsContext> GraphicsContext::CreateSurfaceless(std::string* error, bool gles) {
    (void)gles;
    if (error) *error = "the browser has no surfaceless context";
    return nullptr;
}

bool SystemBrowser::Open(const std::string& url) {
    if (url.empty()) return false;
    // A new tab, detached from this page so the opened page cannot script the game.
    const int opened = EM_ASM_INT(
        {
            var tab = window.open(UTF8ToString($0), '_blank');
            if (!tab) return 0;
            tab.opener = null;
            return 1;
        },
        url.c_str());
    if (!opened) Log::Warning("Could not open " + url + ": the browser blocked the new tab");
    return opened != 0;
}

}  // namespace engine
