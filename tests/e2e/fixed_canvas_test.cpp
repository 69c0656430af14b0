// The fixed canvases against the game's own embedded server, headless: each of the
// seven paintings and the featured one comes from the server that the game starts, so a
// fixed canvas placed in a scene shows a painting and stays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/gallery/hard_coded_painting_canvas.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "server/embedded_server.h"

namespace {

namespace fs = std::filesystem;

// Runs a bare engine with only the HTTP system against a server started in the test process, and
// checks that eight canvases each load their own image. SetUp clears the process-wide state of the
// world, preferences, network and login before it starts the server and points the game at it. The
// test then drives Frame by hand until the textures have arrived. TearDown takes the engine down
// before the client and the server it was talking to.
class FixedCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-fixed-canvas-" + std::to_string(getpid()));
        // The process id keeps parallel runs apart, but ids get reused, so a leftover directory is
        // cleared first.
        fs::remove_all(dir);
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::HttpSystem>(client, 2);
        game::NetUtility::SetHttpClient(&client);
        game::NetUtility::ResetForNewRun();
        game::PNGLoader::ResetForNewRun();
        game::LoginManager::SetUserRecord(std::nullopt);
        embedded = std::make_unique<server::EmbeddedServer>(dir.string(), 2);
        std::string error;
        ASSERT_TRUE(embedded->Start(&error)) << error;
        ASSERT_TRUE(game::NetSettings::UseServer(embedded->BaseUrl()));
    }
    void TearDown() override {
        // GoogleTest also calls TearDown after a failed ASSERT in SetUp. The engine goes first
        // because its HTTP system was given `client`.
        eng.reset();
        client.CancelAll();
        game::NetUtility::SetHttpClient(nullptr);
        game::NetSettings::Reset();
        engine::World::Reset();
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
    }
    void Frame() {
        // The clock moves only here, so game time depends on the frame count and not on the
        // machine's speed.
        clock->Advance(1.0 / 60.0);
        eng->RunFrame();
    }

    fs::path dir;
    engine::HttpClient client;
    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<server::EmbeddedServer> embedded;
};

TEST_F(FixedCanvasTest, EveryFixedPaintingComesFromTheGamesOwnServer) {
    std::vector<engine::Ref<game::HardCodedPaintingCanvas>> canvases;
    for (int i = 0; i < 8; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Fixed Canvas " + std::to_string(i));
        // Kept inactive until its fields are set, so the canvas does not come alive half
        // configured.
        go->SetActive(false);
        auto* canvas = go->AddComponent<game::HardCodedPaintingCanvas>();
        canvas->canvasT = engine::Ref<engine::Transform>(go->transform());
        canvas->canvasSpriteRenderer = engine::Ref<engine::SpriteRenderer>(go->AddComponent<engine::SpriteRenderer>());
        canvas->useFeaturedPainting = i == 7;  // the seven in turn, then the featured one
        go->SetActive(true);
        canvases.emplace_back(canvas);
    }
    auto loaded = [&] {
        for (auto& c : canvases)
            if (!c || !c->mainTex) return false;
        return true;
    };
    // At most 3000 frames of 1/60 s, which is 50 seconds of game time.
    for (int i = 0; i < 3000 && !loaded(); ++i) Frame();
    std::set<std::string> ids;
    for (auto& c : canvases) {
        ASSERT_TRUE(c) << "a fixed canvas removed itself: its image was not served";
        ASSERT_TRUE(c->mainTex);
        EXPECT_EQ(c->mainTex->width(), 512);
        EXPECT_EQ(c->GetCanvasTexture(), c->mainTex);
        // The set drops duplicates: if two of the eight canvases showed the same painting, its
        // size would be 7.
        ids.insert(c->ImageID());
    }
    EXPECT_EQ(ids.size(), 8u) << "seven different paintings and the featured one";
}

}  // namespace
