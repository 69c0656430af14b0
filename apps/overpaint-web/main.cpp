// The game's entry point in the browser: the same game as the desktop program, started
// from the page. It talks to the server that served the page (the page's origin), keeps
// its preferences in IndexedDB (an IDBFS folder, loaded before the game starts and
// written back every few seconds and when the page is hidden), and runs one engine frame
// per animation frame of the browser. When the page has no WebGL2, or loses its context,
// the page says so instead of showing a dead canvas (shell.html has the texts).
// Depends on the game, the engine and emscripten; no SDL, no embedded server.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "apps/overpaint-web/web_test_probe.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "game/scenes/game_startup.h"
#include "game/settings/localizer.h"

namespace {

constexpr const char* PREFS_DIR = "/prefs";
// How often the preferences reach IndexedDB while the page stays visible, in seconds.
constexpr double PREFS_SYNC_SECONDS = 5;

std::unique_ptr<engine::Engine> g_engine;
bool g_firstFrameDone = false;
double g_lastPrefsSync = 0;

EM_JS(char*, PageOrigin, (), {
    var s = window.location.origin + "/";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

EM_JS(int, IsTouchDevice, (), { return ("ontouchstart" in window) || navigator.maxTouchPoints > 0 ? 1 : 0; });

// The page's message for what went wrong (shell.html): `said` in the player's language
// once the game's table is loaded (else the page picks by the browser's language);
// `detail` goes to the console.
EM_JS(void, ShowProblemJs, (const char* kind, const char* detail, const char* said), {
    if (Module.overpaintProblem) Module.overpaintProblem(UTF8ToString(kind), UTF8ToString(detail), UTF8ToString(said));
});

void ShowProblem(const char* kind, const std::string& detail, const char* key = nullptr) {
    std::string said = key && game::Localizer::LanguageLoaded() ? game::Localizer::GetText(key) : "";
    ShowProblemJs(kind, detail.c_str(), said.c_str());
}

EM_JS(void, NoteFirstFrame, (), {
    if (Module.overpaintFirstFrame) Module.overpaintFirstFrame();
});

// Writes the preferences folder back to IndexedDB (asynchronous; the browser finishes it).
void SyncPrefs() {
    engine::PlayerPrefs::Save();
    EM_ASM({
        FS.syncfs(false, function(err) { if (err) console.warn("preferences not stored: " + err); });
    });
    g_lastPrefsSync = engine::Time::realtimeSinceStartup();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) SyncPrefs();
    return EM_FALSE;
}

// The renderer keeps its GPU objects for the life of the page; a lost context cannot be
// refilled, so the page stores what it can and reloads (after the context comes back, or
// when the player taps).
EM_BOOL OnContextLost(int, const void*, void*) {
    engine::Log::Warning("The WebGL context was lost");
    emscripten_pause_main_loop();
    SyncPrefs();
    ShowProblem("context-lost", "webglcontextlost", "web_context_lost");
    return EM_TRUE;  // asks the browser to restore it
}

// The engine starts from a default screen size, which the input stage replaces with the
// canvas's at the first frame; what the first scene builds (the touch controls' middle of
// the screen) must see the page's size already.
void TakeCanvasSize() {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    if (w > 0 && h > 0) engine::Input::SetScreenSize(w, h);
}

void Frame() {
    g_engine->RunFrame();
    if (!g_firstFrameDone) {
        g_firstFrameDone = true;
        NoteFirstFrame();
    }
    if (engine::Time::realtimeSinceStartup() - g_lastPrefsSync > PREFS_SYNC_SECONDS) SyncPrefs();
}

}  // namespace

// Called by the page once the preferences folder has been read from IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void OverpaintWebStart() {
    engine::PlayerPrefs::UseDirectory(PREFS_DIR);
    engine::Log::Info("Random seed: " + std::to_string(engine::Random::InitStateFromSystem()));
    g_engine = std::make_unique<engine::Engine>();
    g_engine->AddSystem<engine::InputSystem>();
    g_engine->AddSystem<engine::PhysicsSystem>();
    engine::Input::SetTouchMode(IsTouchDevice() != 0);

    engine::GraphicsSettings gs;
    std::string error;
    auto graphics = engine::RenderSystem::CreateWindowed(gs, &error);
    if (!graphics) {
        ShowProblem("no-webgl2", error);
        return;
    }
    g_engine->AddSystem(std::move(graphics));
    char* origin = PageOrigin();
    std::string server = origin;
    std::free(origin);
    if (!game::InstallGame(*g_engine, {server, true})) {
        ShowProblem("no-server", server, "web_no_server");
        return;
    }
    TakeCanvasSize();
    engine::SceneManager::LoadScene(game::DEFAULT_SCENE);
    overpaint_web::InstallTestProbe();
    // The browser paces frames with the display.
    g_engine->SetFramePacing(false);
    emscripten_set_visibilitychange_callback(nullptr, 1, OnVisibility);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, 1, OnContextLost);
    emscripten_set_main_loop(Frame, 0, 0);
}

int main() {
    // The preferences live in IndexedDB: load them, then start (OverpaintWebStart).
    EM_ASM(
        {
            FS.mkdir(UTF8ToString($0));
            FS.mount(IDBFS, {}, UTF8ToString($0));
            FS.syncfs(true, function(err) {
                if (err) console.warn("preferences not read: " + err);
                _OverpaintWebStart();
            });
        },
        PREFS_DIR);
    return 0;
}
