// The game's entry point in the browser: the same game as the desktop program, started
// from the page. It talks to the server that served the page (the page's origin), keeps
// its preferences in IndexedDB (an IDBFS folder, loaded before the game starts and
// written back every few seconds and when the page is hidden), and runs one engine frame
// per animation frame of the browser. When the page has no WebGL2 the page says so instead
// of showing a dead canvas (shell.html has the texts).
// Graphics the browser takes away (a phone backgrounding the tab): whatever lives only on
// the GPU is copied to the CPU whenever the page is hidden, so when the context comes back
// a new device rebuilds every GPU object and the game goes on without a reload. When it
// does not come back, a painting in progress is first kept as its easel's draft (or the
// page says it could not be), then the page offers a clean reload.
// Touch controls are on where the browser reports a touch screen as the main pointer (a
// coarse pointer, touch points without a fine pointer) or once a finger touches the page;
// "?touch=1" or "?touch=0" in the address decides instead; "?start=X,Z,YAW" stands the
// player there first, as the desktop program's --start does.
// Depends on the game, the engine and emscripten; no SDL, no embedded server.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "apps/overpaint-web/web_test_probe.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "game/attractions/intro_elevator.h"
#include "game/painting/drawing_system.h"
#include "game/scenes/game_startup.h"
#include "game/scenes/stand_player_at.h"
#include "game/settings/localizer.h"

namespace {

constexpr const char* PREFS_DIR = "/prefs";
// How often the preferences reach IndexedDB while the page stays visible, in seconds.
constexpr double PREFS_SYNC_SECONDS = 5;

// How long a lost context may take to come back while the page is shown, and how long a
// draft upload may take before the page gives up on it, in milliseconds.
constexpr double RESTORE_WAIT_MS = 8000;
constexpr double DRAFT_WAIT_MS = 15000;

std::unique_ptr<engine::Engine> g_engine;
bool g_firstFrameDone = false;
double g_lastPrefsSync = 0;

// The graphics context's state: lost since (page-visible milliseconds), and leaving (the
// page gave up waiting and is keeping the draft, or has said so).
struct ContextState {
    bool lost = false;
    double lostSince = 0;
    bool leaving = false;
    double leavingSince = 0;
    bool told = false;
};
ContextState g_context;

EM_JS(char*, PageOrigin, (), {
    var s = window.location.origin + "/";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

// "?start=X,Z,YAW" from the address into three floats; false without one.
EM_JS(int, StartPoseAsked, (float* out), {
    var q = new URLSearchParams(window.location.search).get("start");
    var v = q ? q.split(",").map(Number) : [];
    if (v.length !== 3 || v.some(function(n) { return !isFinite(n); })) return 0;
    for (var i = 0; i < 3; ++i) HEAPF32[(out >> 2) + i] = v[i];
    return 1;
});

// "?intro=0" in the address: start on the hall floor instead of riding up into it.
EM_JS(int, IntroRideDeclined, (), {
    var q = new URLSearchParams(window.location.search).get("intro");
    return q === "0" || q === "off" ? 1 : 0;
});

// 1 or 0 from "?touch=" in the address, else -1.
EM_JS(int, TouchControlsAsked, (), {
    var q = new URLSearchParams(window.location.search).get("touch");
    if (q === "1" || q === "on") return 1;
    if (q === "0" || q === "off") return 0;
    return -1;
});

// A touch screen as the main way to point: a coarse primary pointer, or touch points with
// no fine pointer anywhere (a laptop's touch screen beside its touchpad stays a desktop).
EM_JS(int, IsTouchDevice, (), {
    var media = function(q) { return window.matchMedia ? window.matchMedia(q).matches : false; };
    if (media("(pointer: coarse)")) return 1;
    var touchPoints = navigator.maxTouchPoints > 0 || ("ontouchstart" in window);
    return touchPoints && !media("(any-pointer: fine)") ? 1 : 0;
});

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

EM_JS(void, NoteContextBack, (), {
    if (Module.overpaintContextBack) Module.overpaintContextBack();
});

// Copies what lives only on the GPU to the CPU while the context still holds it.
void KeepGraphicsOnCpu() {
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (render && !g_context.lost) render->KeepGpuContentsOnCpu();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        KeepGraphicsOnCpu();
        SyncPrefs();
    } else if (g_context.lost) {
        // A hidden page is not given its context back: the wait starts when it shows.
        g_context.lostSince = emscripten_get_now();
    }
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
    engine::Log::Warning("The WebGL context was lost");
    if (engine::RenderSystem* render = engine::RenderSystem::Current()) render->SetSuspended(true);
    g_context.lost = true;
    g_context.lostSince = emscripten_get_now();
    SyncPrefs();
    if (!g_context.leaving) ShowProblem("context-restoring", "webglcontextlost", "web_context_restoring");
    return EM_TRUE;  // asks the browser to give it back
}

EM_BOOL OnContextRestored(int, const void*, void*) {
    if (!g_context.lost || g_context.leaving) return EM_FALSE;
    // emscripten's GL layer enables the context's extensions once; a restored context has
    // none until asked again.
    EM_ASM({
        var c = Module.canvas && Module.canvas.GLctxObject;
        if (c && typeof GL !== "undefined" && GL.initExtensions) {
            c.initExtensionsDone = false;
            GL.initExtensions(c);
        }
    });
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (!render || !render->RestoreAfterContextLoss()) return EM_FALSE;
    render->SetSuspended(false);
    g_context.lost = false;
    engine::Log::Info("The WebGL context is back");
    NoteContextBack();
    return EM_TRUE;
}

// Says what became of the painting in progress, with the reload button.
void TellContextGone(const char* draftKey) {
    if (g_context.told) return;
    g_context.told = true;
    std::string said = game::Localizer::LanguageLoaded() ? game::Localizer::GetText("web_context_lost") : "";
    if (draftKey && game::Localizer::LanguageLoaded()) said += " " + game::Localizer::GetText(draftKey);
    ShowProblemJs("context-lost", draftKey ? draftKey : "no painting in progress", said.c_str());
}

// The context did not come back: keep the painting in progress as a draft, then say so.
void GiveUpOnGraphics() {
    g_context.leaving = true;
    g_context.leavingSince = emscripten_get_now();
    engine::Log::Warning("The WebGL context did not come back; the page will reload");
    game::DrawingSystem* drawing = engine::FindObjectOfType<game::DrawingSystem>();
    const bool painting = drawing && (drawing->InDrawingMode() || drawing->uiAnimating);
    if (!painting) {
        TellContextGone(nullptr);
        return;
    }
    drawing->KeepDraftBeforeLeaving([](bool kept) { TellContextGone(kept ? "web_draft_kept" : "web_draft_not_kept"); });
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
    if (g_context.lost && !g_context.leaving && emscripten_get_now() - g_context.lostSince > RESTORE_WAIT_MS)
        GiveUpOnGraphics();
    if (g_context.leaving && !g_context.told && emscripten_get_now() - g_context.leavingSince > DRAFT_WAIT_MS)
        TellContextGone("web_draft_not_kept");
    g_engine->RunFrame();
    if (!g_firstFrameDone) {
        g_firstFrameDone = true;
        NoteFirstFrame();
    }
    if (engine::Time::realtimeSinceStartup() - g_lastPrefsSync > PREFS_SYNC_SECONDS) SyncPrefs();
}

}  // namespace

// The first finger on the page turns the touch controls on, unless the address said no.
extern "C" EMSCRIPTEN_KEEPALIVE void OverpaintWebTouchSeen() {
    if (TouchControlsAsked() != 0 && !engine::Input::IsMobilePlatform()) {
        engine::Log::Info("A touch screen: touch controls on");
        engine::Input::SetTouchMode(true);
    }
}

// The page is going away (pagehide): the same keeping as a hidden page.
extern "C" EMSCRIPTEN_KEEPALIVE void OverpaintWebPageHide() {
    KeepGraphicsOnCpu();
    SyncPrefs();
}

// What the field being edited shows (a password as dots), "" when none is: the page's
// view of the text input, for checks from outside the game.
extern "C" EMSCRIPTEN_KEEPALIVE const char* OverpaintWebEditedText() {
    static std::string shown;
    shown.clear();
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    engine::InputField* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
    if (field && field->isFocused()) shown = field->DisplayText();
    return shown.c_str();
}

// Called by the page once the preferences folder has been read from IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void OverpaintWebStart() {
    engine::PlayerPrefs::UseDirectory(PREFS_DIR);
    engine::Log::Info("Random seed: " + std::to_string(engine::Random::InitStateFromSystem()));
    g_engine = std::make_unique<engine::Engine>();
    g_engine->AddSystem<engine::InputSystem>();
    g_engine->AddSystem<engine::PhysicsSystem>();
    const int asked = TouchControlsAsked();
    engine::Input::SetTouchMode(asked >= 0 ? asked == 1 : IsTouchDevice() != 0);
    engine::Log::Info(std::string("Touch controls ") + (engine::Input::IsMobilePlatform() ? "on" : "off"));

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
    // A start pose asked for in the address skips the ride up from the lift shaft, as
    // `--start` does on the desktop.
    float pose[3];
    const bool startAsked = StartPoseAsked(pose) != 0;
    if (startAsked || IntroRideDeclined()) game::IntroElevator::alreadyPlayedAnimation = true;
    engine::SceneManager::LoadScene(game::DEFAULT_SCENE);
    overpaint_web::InstallTestProbe();
    if (startAsked) {
        auto* stand = engine::GameObject::Create("Start Pose")->AddComponent<game::StandPlayerAt>();
        stand->x = pose[0];
        stand->z = pose[1];
        stand->yaw = pose[2];
    }
    // The browser paces frames with the display.
    g_engine->SetFramePacing(false);
    emscripten_set_visibilitychange_callback(nullptr, 1, OnVisibility);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, 1, OnContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, 1, OnContextRestored);
    EM_ASM({
        window.addEventListener("pagehide", function() { Module._OverpaintWebPageHide(); });
        var canvas = document.getElementById("canvas");
        if (canvas) canvas.addEventListener("touchstart", function() { Module._OverpaintWebTouchSeen(); },
                                            {once: true, passive: true});
        Module.overpaintEditedText = function() { return UTF8ToString(Module._OverpaintWebEditedText()); };
    });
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
