// The game's entry point: the command line and the frame loop's start. Everything else
// (scenes, systems, the game itself) lives in the libraries. Flags are declared in one
// table, AddFlags below: to add one, add a field to LaunchOptions and a line there.
#include <CLI/CLI.hpp>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "game/attractions/intro_elevator.h"
#include "game/net/login_manager.h"
#include "game/scenes/game_startup.h"
#include "game/scenes/stand_player_at.h"
#include "game/settings/settings_manager.h"
#include "server/embedded_server.h"

namespace {

struct LaunchOptions {
    bool headless = false;     // no window: offscreen rendering or none
    int frames = 0;            // stop after this many frames (0: run until quit)
    std::string scene;         // scene to open first
    std::string screenshot;    // write what the camera sees to this PNG at the end
    std::string replay;        // input script to play back
    std::string record;        // write the live input to this recording when the game ends
    bool touch = false;        // touch controls instead of keyboard and mouse
    std::string server;        // game server to join; empty: start one in this process
    bool noRender = false;     // skip drawing entirely
    std::optional<int> seed;   // the random generator's seed; none: from the system
    std::optional<bool> darkMode;  // store this dark-mode setting before the first scene
    std::vector<float> start;      // x, z and yaw in degrees: where the player stands first
};

void AddFlags(CLI::App& app, LaunchOptions& o) {
    app.add_flag("--headless", o.headless, "Run without a window");
    app.add_option("--frames", o.frames, "Stop after N frames (0: run until quit)")->check(CLI::NonNegativeNumber);
    app.add_option("--scene", o.scene, "Open this scene first");
    app.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
    app.add_option("--replay", o.replay, "Play back an input recording frame by frame, then quit");
    app.add_option("--record", o.record, "Record the input into this file");
    app.add_flag("--touch", o.touch, "Use the touch controls");
    app.add_option("--server", o.server, "Join this game server (http:// or https:// URL) instead of a local one");
    app.add_flag("--no-render", o.noRender, "Skip drawing");
    app.add_option("--dark-mode", o.darkMode, "Store the dark-mode setting (on or off) before the first scene");
    app.add_option("--start", o.start,
                   "Stand the player at X Z looking YAW degrees from +z, with no lift ride (views for screenshots)")
        ->expected(3);
    app.add_option("--seed", o.seed, "Seed the random generator with N (a replay without it uses a fixed one)");
}

// Every real run draws a sequence of its own (feed order, sounds); a replay repeats the
// recorded run's unless told otherwise, and --seed fixes it for any run. The seed is
// logged, so a run seen misbehaving can be repeated with --seed.
void SeedRandom(const LaunchOptions& o) {
    int seed = engine::Random::DEFAULT_SEED;
    if (o.seed) {
        seed = *o.seed;
        engine::Random::InitState(seed);
    } else if (!o.replay.empty()) {
        engine::Random::InitState(seed);
    } else {
        seed = engine::Random::InitStateFromSystem();
    }
    engine::Log::Info("Random seed: " + std::to_string(seed));
}

// Without --server the game plays against its own server, run in this process on a
// loopback port, with its data beside the preferences in the user's data directory.
// Returns nullptr (after logging why) when it cannot start; the game then plays offline.
std::unique_ptr<server::EmbeddedServer> StartLocalServer() {
    std::filesystem::path prefs = engine::PlayerPrefs::DefaultPath();
    if (prefs.empty()) {
        engine::Log::Error("No user data directory (XDG_DATA_HOME or HOME) for the local server; playing offline");
        return nullptr;
    }
    auto local = std::make_unique<server::EmbeddedServer>((prefs.parent_path() / "server").string());
    std::string error;
    if (!local->Start(&error)) {
        engine::Log::Error("The local server did not start: " + error + "; playing offline");
        return nullptr;
    }
    engine::Log::Info("Local server at " + local->BaseUrl());
    return local;
}

volatile std::sig_atomic_t interrupted = 0;
void OnSignal(int) { interrupted = 1; }

// Drives a manual clock during a replay: each frame runs with the time step the
// recording noted for it (or the recording's fixed step, or 1/60 s), so a replay has
// the same frame times on every machine and every run.
class ReplayClock final : public engine::EngineSystem {
public:
    ReplayClock(engine::ManualClock& clock, const engine::InputSystem& input) : clock(clock), input(input) {}
    void AudioUpdate() override {
        double next = input.NextReplayDelta();
        clock.Advance(next > 0 ? next : 1.0 / 60);
    }

private:
    engine::ManualClock& clock;
    const engine::InputSystem& input;
};

// Ends the loop cleanly on Ctrl-C or a termination request, so quit handlers still run.
class SignalQuit final : public engine::EngineSystem {
public:
    bool QuitRequested() override { return interrupted != 0; }
};

}  // namespace

int main(int argc, char** argv) {
    LaunchOptions options;
    CLI::App app{"Overpaint: a first-person social painting game.", "overpaint"};
    AddFlags(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "overpaint: " << e.what() << "\n\n" << app.help();
        return 2;
    }

    SeedRandom(options);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Declared before the engine so that it stops after the game's last request.
    std::unique_ptr<server::EmbeddedServer> localServer;
    std::string serverUrl = options.server;
    if (serverUrl.empty()) {
        localServer = StartLocalServer();
        if (localServer) {
            serverUrl = localServer->BaseUrl();
            game::LoginManager::SetEmbeddedServer(serverUrl);
        }
    }

    engine::Engine eng;
    eng.AddSystem<SignalQuit>();
    auto& input = eng.AddSystem<engine::InputSystem>();
    eng.AddSystem<engine::PhysicsSystem>();
    engine::Input::SetTouchMode(options.touch);
    if (!options.replay.empty()) {
        std::string error;
        auto recording = engine::InputRecording::Load(options.replay, &error);
        if (!recording) {
            std::cerr << "overpaint: " << error << "\n";
            return 2;
        }
        input.StartReplay(std::move(*recording), true);
        auto& clock = engine::Time::UseClock<engine::ManualClock>();
        double first = input.NextReplayDelta();  // the first frame's step, before any frame ran
        clock.Advance(first > 0 ? first : 1.0 / 60);
        eng.AddSystem<ReplayClock>(clock, input);
    }
    if (!options.record.empty()) input.StartRecording(0, options.record);

    std::unique_ptr<engine::RenderSystem> graphics;
    if (options.noRender) {
        graphics = engine::RenderSystem::CreateNull(1280, 720);
    } else {
        engine::GraphicsSettings gs;
        gs.headless = options.headless;
        std::string error;
        graphics = engine::RenderSystem::CreateWindowed(gs, &error);
        if (!graphics) {
            std::cerr << "overpaint: no graphics: " << error << "\n";
            return 1;
        }
    }
    if (!options.screenshot.empty()) graphics->ScreenshotAtExit(options.screenshot);
    engine::RenderSystem& render = static_cast<engine::RenderSystem&>(eng.AddSystem(std::move(graphics)));
    if (!game::InstallGame(eng, {serverUrl, true})) {
        std::cerr << "overpaint: --server needs an http:// or https:// URL, not " << options.server << "\n";
        return 2;
    }
    if (options.darkMode) game::SettingsManager::SetDarkModeEnabled(*options.darkMode);
    std::string firstScene = options.scene.empty() ? game::DEFAULT_SCENE : options.scene;
    if (!engine::SceneManager::HasScene(firstScene)) {
        if (!options.scene.empty()) {
            std::cerr << "overpaint: unknown scene: " << options.scene << "\n";
            return 2;
        }
    } else {
        // A run placed by hand starts on the hall floor, not at the bottom of the lift.
        if (options.start.size() == 3) game::IntroElevator::alreadyPlayedAnimation = true;
        engine::SceneManager::LoadScene(firstScene);
        if (options.start.size() == 3) {
            auto* stand = engine::GameObject::Create("Start Pose")->AddComponent<game::StandPlayerAt>();
            stand->x = options.start[0];
            stand->z = options.start[1];
            stand->yaw = options.start[2];
        }
    }
    // A game in a window never draws faster than its display shows; runs that keep their
    // own timing (headless, a fixed number of frames, a replay) are left to run flat out.
    eng.SetFramePacing(!options.headless && !options.noRender && options.replay.empty() && options.frames == 0);
    eng.Run(options.frames);
    if (!options.screenshot.empty() && !render.exitScreenshotWritten()) return 1;
    return 0;
}
