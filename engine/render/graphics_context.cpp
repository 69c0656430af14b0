// SDL2 and EGL contexts, and the system browser through SDL. See graphics_context.h.
#include "engine/render/graphics_context.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

// Opens an OpenGL context in one of two ways, with an SDL window or with EGL and no surface at
// all, and hands a URL to the system. Each factory at the end makes an empty context object and
// calls its Open, which acquires resources step by step and finishes with the context current on
// the calling thread. Open may stop halfway, so the destructors test each handle and release only
// what was acquired. The description stored in info is read from the current context, so it is
// built last.
std::string DescribeCurrentContext() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, and building a string from null is undefined, so a missing part
    // becomes "?".
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

class SdlContext final : public GraphicsContext {
public:
    // Teardown runs in reverse order of creation: the context goes before its window, and the
    // window before the video subsystem. The subsystem is reference-counted, so quitting it drops
    // only the reference taken in Open.
    ~SdlContext() override {
        if (context) SDL_GL_DeleteContext(context);
        if (win) SDL_DestroyWindow(win);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const GraphicsSettings& s, std::string* error) {
        // SDL picks its video driver during initialisation, so the hint has to come first. A
        // driver named in the environment is left in charge.
        if (s.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = std::string("SDL video init failed: ") + SDL_GetError();
            return false;
        }
        ownsVideo = true;
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (s.headless) flags |= SDL_WINDOW_HIDDEN;
        if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
        // Headless wins over fullscreen, so a hidden window never takes over the display.
        if (s.fullscreen && !s.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

        // The renderer draws into its own (possibly multisampled) framebuffer and blits it
        // to the window, so the window's own buffer needs neither depth nor samples.
        struct Attempt { int profile, major, minor; bool gles; };
        // Tried in order, and the first that yields a context wins: where desktop 3.3 core is
        // refused, the second pass asks for ES 3.0 and gles becomes true.
        const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
        std::string lastError;
        for (const Attempt& a : attempts) {
            // GL attributes are global to SDL and are read when the window is created, so each
            // attempt resets them, sets its own and makes a new window.
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            win = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, s.width, s.height,
                                   flags);
            if (!win) {
                lastError = SDL_GetError();
                continue;
            }
            context = SDL_GL_CreateContext(win);
            if (context) {
                gles = a.gles;
                break;
            }
            lastError = SDL_GetError();
            SDL_DestroyWindow(win);
            // Cleared so that neither the next attempt nor the destructor touches the destroyed
            // window.
            win = nullptr;
        }
        if (!context) {
            // lastError holds the message of the last attempt only; the reason the first one
            // failed has been overwritten.
            if (error) *error = "no OpenGL 3.3 or GLES 3.0 context: " + lastError;
            return false;
        }
        SDL_GL_MakeCurrent(win, context);
        // The swap interval applies to the current context, hence after MakeCurrent. The result is
        // ignored: a driver that refuses vsync does not make Open fail.
        SetVSync(s.vsync);
        info = std::string("SDL ") + SDL_GetCurrentVideoDriver() + ", " + DescribeCurrentContext();
        return true;
    }

    void MakeCurrent() override { SDL_GL_MakeCurrent(win, context); }
    void SwapBuffers() override { SDL_GL_SwapWindow(win); }
    // Size in pixels, which on a high-DPI display can exceed WindowSize: a window of 800x600 at
    // scale 2 has a drawable of 1600x1200.
    Vector2Int DrawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(win, &w, &h);
        return {w, h};
    }
    bool hasSurface() const override { return true; }
    void SetWindowSize(int width, int height) override { SDL_SetWindowSize(win, width, height); }
    void SetFullscreen(bool fullscreen) override {
        SDL_SetWindowFullscreen(win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    // Lists the modes of the display the window is on now, or nothing when SDL cannot tell which
    // that is. Modes differing only in pixel format show up as equal entries, since nothing
    // removes duplicates.
    std::vector<DisplayMode> DisplayModes() const override {
        std::vector<DisplayMode> modes;
        const int display = SDL_GetWindowDisplayIndex(win);
        if (display < 0) return modes;
        const int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            // Some drivers (the offscreen one) list a mode without a size: not a choice.
            if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0)
                modes.push_back({m.w, m.h, m.refresh_rate});
        }
        return modes;
    }
    Vector2Int WindowSize() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        return {w, h};
    }
    WindowMode windowMode() const override {
        const Uint32 flags = SDL_GetWindowFlags(win);
        // The desktop flag contains the plain fullscreen bit (0x1001 against 0x0001), so the whole
        // mask is compared, and before the exclusive test, which would otherwise match both.
        if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return WindowMode::FullScreenWindow;
        if (flags & SDL_WINDOW_FULLSCREEN) return WindowMode::ExclusiveFullScreen;
        if (flags & SDL_WINDOW_MAXIMIZED) return WindowMode::MaximizedWindow;
        return WindowMode::Windowed;
    }
    bool SetVSync(bool on) override {
        if (!on) return SDL_GL_SetSwapInterval(0) == 0;
        // Adaptive sync first, then plain.
        return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    }
    // Can be -1 when SetVSync obtained adaptive sync, so a test for vsync should compare with 0
    // and not with 1.
    int SwapInterval() const override { return SDL_GL_GetSwapInterval(); }
    // 0 means the rate is unknown, either because a query failed or because SDL reports none.
    int RefreshRate() const override {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(win);
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
        return mode.refresh_rate;
    }
    SDL_Window* window() const override { return win; }

private:
    SDL_Window* win = nullptr;
    SDL_GLContext context = nullptr;
    bool ownsVideo = false;
};

class EglContext final : public GraphicsContext {
public:
    ~EglContext() override {
        if (display != EGL_NO_DISPLAY) {
            // Unbinds only if this context is the current one, so destroying it leaves another
            // current context in place. EGL would put off destroying a context that is still
            // current.
            if (eglGetCurrentContext() == context)
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            // No eglTerminate: the surfaceless display is one per process and other
            // contexts may still live on it.
        }
    }

    bool Open(std::string* error, bool wantGles) {
        // Asked with no display because this is a client extension, which must be known before a
        // display of that platform can be requested.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            if (error) *error = "EGL_MESA_platform_surfaceless is not available";
            return false;
        }
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            if (error) *error = "EGL surfaceless display did not initialise";
            // Reset so the destructor skips its EGL calls on a display that never initialised.
            display = EGL_NO_DISPLAY;
            return false;
        }
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                        EGL_BLUE_SIZE, 8, EGL_RENDERABLE_TYPE,
                                        wantGles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Finding no config is not an error here: the context is then created without one, which
        // is enough as no surface is ever bound to it.
        bool haveConfig = eglChooseConfig(display, configAttribs, &config, 1, &count) && count > 0;
        // eglCreateContext creates a context for the API bound on this thread, so this must come
        // before it.
        if (!eglBindAPI(wantGles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
            if (error) *error = "EGL cannot bind the requested API";
            return false;
        }
        const EGLint coreAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        const EGLint* contextAttribs = wantGles ? esAttribs : coreAttribs;
        context = eglCreateContext(display, haveConfig ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            if (error) *error = wantGles ? "EGL could not make an OpenGL ES 3.0 context current"
                                         : "EGL could not make an OpenGL 3.3 core context current";
            return false;
        }
        gles = wantGles;
        info = "EGL surfaceless, " + DescribeCurrentContext();
        return true;
    }

    void MakeCurrent() override { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context); }
    // Nothing to present without a surface; drawing has to go to framebuffer objects and be read
    // back from there.
    void SwapBuffers() override {}
    Vector2Int DrawableSize() const override { return {0, 0}; }
    bool hasSurface() const override { return false; }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

}  // namespace

// Returns null on failure, with the reason in error when that is given; the partly opened object
// is destroyed on the way out and frees what it had acquired.
std::unique_ptr<GraphicsContext> GraphicsContext::CreateWindowed(const GraphicsSettings& settings, std::string* error) {
    auto ctx = std::make_unique<SdlContext>();
    if (!ctx->Open(settings, error)) return nullptr;
    return ctx;
}

std::unique_ptr<GraphicsContext> GraphicsContext::CreateSurfaceless(std::string* error, bool gles) {
    auto ctx = std::make_unique<EglContext>();
    if (!ctx->Open(error, gles)) return nullptr;
    return ctx;
}

// Beside the window it belongs with: a platform backend replaces both together.
bool SystemBrowser::Open(const std::string& url) {
    if (url.empty()) return false;
    // True means the system accepted the request, not that a page was shown. An empty URL is
    // refused above without a log entry, while a failure here is logged.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning("Could not open " + url + ": " + SDL_GetError());
    return false;
}

}  // namespace engine
