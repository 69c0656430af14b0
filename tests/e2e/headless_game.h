// One headless game for the end-to-end tests: an engine with input, physics, real GL on a
// surfaceless context (when the machine has one) and the network, its own in-memory
// preferences, the game's wiring and scenes, playing on the server at `serverUrl`. Frames
// advance a manual clock by 1/60 s and take injected platform events. One process holds one
// game at a time: make them in turn. Unless asked to ride it, the game starts as a later
// visit does: the lift into the entrance hall counts as ridden, and the player stands on
// the hall floor from the first frame.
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
#include "game/attractions/intro_elevator.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/painting/drawing_system.h"
#include "game/player/first_person_controller.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/scenes/game_wiring.h"
#include "game/scenes/main_scene.h"

namespace e2e {

enum class IntroRide { Skip, Play };

class HeadlessGame {
public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 360;

    explicit HeadlessGame(const std::string& serverUrl, IntroRide ride = IntroRide::Skip) {
        engine::World::Reset();
        game::IntroElevator::alreadyPlayedAnimation = ride == IntroRide::Skip;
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
        game::IntroElevator::alreadyPlayedAnimation = false;  // as a new run starts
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

    // Paints a short black stroke across the middle of the open canvas and waits for it.
    bool PaintStroke(game::DrawingSystem& drawing, float y) {
        drawing.SetBrushColor(engine::Color::Black());
        drawing.SetBrushSizeInt(8);
        PointerTo(0.42f, y);
        PointerTo(0.42f, y, {engine::InputEvent::MouseDown(engine::MouseButton::Left)});
        for (int i = 1; i <= 12; ++i) PointerTo(0.42f + 0.015f * static_cast<float>(i), y);
        PointerTo(0.60f, y, {engine::InputEvent::MouseUp(engine::MouseButton::Left)});
        return RunUntil([&] { return drawing.HasStrokes() && !drawing.IsWriting(); }, 300);
    }

    // Signs up through the game's own client and keeps the login, as the kiosk does.
    bool SignUp(const std::string& name) {
        bool done = false, success = false;
        game::ArtNetworking::Instance()->SignUp(
            name, name + "@example.com", "correct horse " + name,
            game::Completion<protocol::UserRecord>([&](engine::Result<protocol::UserRecord> r) {
                done = true;
                if (r.ok()) {
                    success = true;
                    game::LoginManager::LogIn(*r);
                }
            }));
        return RunUntil([&] { return done; }, 1200) && success;
    }

    // Stands the player two units in front of `canvas`, looking at it, and waits until it
    // is the player's target. The walk through the rooms is not what this test is about.
    bool StandInFrontOf(game::PaintingCanvas& canvas) {
        game::Player* player = game::Player::instance.Get();
        if (!player) return false;
        // The room may still be rising out of the floor with the canvas on it.
        for (int i = 0; i < 120; ++i) Frame();
        engine::Transform* surface = canvas.canvasT ? canvas.canvasT.Get() : canvas.transform();
        const engine::Vector3 face = surface->forward();  // into the wall
        // Rooms have pillars and benches: try a few distances until the painting is the
        // player's target and stays it.
        for (float distance : {1.7f, 2.2f, 2.8f, 3.4f}) {
            engine::Vector3 spot = surface->position() - face * distance;
            spot.y = 0.05f;
            player->t->SetPosition(spot);
            player->t->SetRotation(engine::Quaternion::LookRotation(engine::Vector3{face.x, 0, face.z}.Normalized()));
            // The view keeps its own yaw and pitch: it takes the new pose as its start.
            if (player->firstPersonController) player->firstPersonController->ResetCameraRotation();
            int steady = 0;
            for (int i = 0; i < 40 && steady < 10; ++i) {
                Frame();
                steady = player->CurrentObject() == &canvas ? steady + 1 : 0;
            }
            if (steady >= 10) return true;
        }
        return false;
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
