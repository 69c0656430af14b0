// One headless game for the end-to-end tests: an engine with input, physics, real GL on a
// surfaceless context (when the machine has one) and the network, its own in-memory
// preferences, the game's wiring and scenes, playing on the server at `serverUrl`. Frames
// advance a manual clock by 1/60 s and take injected platform events. One process holds one
// game at a time: make them in turn.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "game/frame/game_shaders.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/player/input_util.h"
#include "game/scenes/game_wiring.h"
#include "game/scenes/main_scene.h"

namespace e2e {

class HeadlessGame {
public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 360;

    explicit HeadlessGame(const std::string& serverUrl) {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::InputSystem>();
        eng->AddSystem<engine::PhysicsSystem>();
        if (auto graphics = engine::RenderSystem::CreateSurfaceless(WIDTH, HEIGHT, &error)) {
            eng->AddSystem(std::move(graphics));
            hasGraphics = true;
        }
        eng->AddSystem<engine::HttpSystem>(client, 2);
        engine::Input::SetScreenSize(WIDTH, HEIGHT);
        game::RegisterGameShaders();
        game::InputUtil::ResetAll();
        game::NetUtility::SetHttpClient(&client);
        game::NetUtility::ResetForNewRun();
        game::PNGLoader::ResetForNewRun();
        game::LoginManager::SetUserRecord(std::nullopt);
        game::WireGameSystems(*eng);
        game::RegisterMainScenes();
        ok = game::NetSettings::UseServer(serverUrl);
    }
    ~HeadlessGame() {
        eng.reset();
        client.CancelAll();
        game::NetUtility::SetHttpClient(nullptr);
        game::NetSettings::Reset();
        game::InputUtil::ResetAll();
        game::LoginManager::SetUserRecord(std::nullopt);
        engine::World::Reset();
        engine::Input::Reset();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // False (with `error`) when no GL context could be made: nothing is drawn or baked.
    bool HasGraphics() const { return hasGraphics; }

    // One frame in which `events` happen.
    void Frame(std::initializer_list<engine::InputEvent> events = {}) {
        for (const engine::InputEvent& e : events) engine::Input::Queue(e);
        clock->Advance(1.0 / 60.0);
        eng->RunFrame();
    }
    // Frames until `done`, at most `limit` (generous for a loaded machine).
    bool RunUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
    // Moves the pointer to a point given in screen fractions, with the delta the move makes.
    void PointerTo(float fx, float fy, std::initializer_list<engine::InputEvent> more = {}) {
        engine::Vector2 to{fx * WIDTH, fy * HEIGHT};
        engine::Input::Queue(engine::InputEvent::MouseMove(to, to - pointer));
        pointer = to;
        Frame(more);
    }
    void Press(engine::Key key) {
        Frame({engine::InputEvent::KeyDown(key)});
        Frame({engine::InputEvent::KeyUp(key)});
    }

    std::string error;
    bool ok = false;  // the server URL was taken
    engine::Vector2 pointer{WIDTH / 2.0f, HEIGHT / 2.0f};

private:
    engine::HttpClient client;
    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
    bool hasGraphics = false;
};

}  // namespace e2e
