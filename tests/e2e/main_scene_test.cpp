// The entrance scenes against the client's embedded server on loopback: "MainScene"
// hangs the feed's completed paintings with their images and their painters' names,
// "TopRatedScene" hangs the most liked painting first, and with no server the rooms
// stay blank and say so in the log. The store is filled directly before the server
// starts, so the paintings have painters (the generated samples have none).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "engine/image/png_codec.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/frame/scenes.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/player/input_util.h"
#include "game/scenes/lobby_canvas.h"
#include "game/scenes/main_scene.h"
#include "protocol/file_id.h"
#include "server/embedded_server.h"
#include "server/game_server.h"
#include "server/image_store.h"
#include "server/sample_paintings.h"
#include "server/sqlite/sqlite_storage.h"
#include "server/user_identity.h"

namespace {

namespace fs = std::filesystem;
using game::LobbyCanvas;

struct Seeded {
    std::string id;
    std::string painter1, painter2;
    int likes = 0;
};

// Two painters, two completed paintings (the second liked three times), one completed by
// a single named painter, and one step-one painting nobody has finished.
std::vector<Seeded> SeedStore(const fs::path& dir) {
    // The key the embedded server will open this folder with.
    auto key = server::LoadOrCreateUserIdKey(server::DefaultUserIdKeyPath(dir.string()));
    EXPECT_TRUE(key);
    auto storage = server::MakeSqliteStorage((dir / "overpaint.db").string(), key ? *key : server::UserIdKey{});
    server::ImageStore images(dir.string());
    const int64_t now = server::GameServer::SystemNowMs();
    std::map<char, std::string> keys;
    for (const char* name : {"ada", "bo"}) {
        server::UserRow user;
        user.publicId = std::string(32, name[0]);
        user.username = name;
        user.email = std::string(name) + "@example.org";
        user.passwordHash = "unused";
        user.created = now;
        storage->CreateUser(user);
        keys[name[0]] = user.id;
    }
    std::vector<Seeded> out;
    auto add = [&](int i, int step, const std::string& c1, const std::string& c2, int likes) {
        server::SamplePainting sample = server::PaintSample(100 + i, 512);
        auto png = engine::EncodePng(step == 1 ? sample.stepOne : sample.completed, 512, 512);
        server::PaintingRow row;
        row.step = step;
        row.imageHash = row.originalHash = *images.Put(png.bytes);
        row.creator1Id = c1.empty() ? "" : keys[c1[0]];
        row.creator2Id = c2.empty() ? "" : keys[c2[0]];
        row.created = row.updated = now - 60000 * (10 - i);
        row.id = protocol::MakeFileId(0.1f * static_cast<float>(i + 1), row.created / 1000);
        EXPECT_EQ(storage->InsertPainting(row), server::InsertResult::Inserted);
        for (int v = 0; v < likes; ++v) storage->AddLike(row.id, "voter" + std::to_string(v), "", now);
        if (step == 2) out.push_back({row.id, c1, c2, likes});
        return row.id;
    };
    add(0, 2, "ada", "bo", 0);
    add(1, 2, "bo", "ada", 3);
    add(2, 2, "", "bo", 1);
    add(3, 1, "ada", "", 0);
    return out;
}

class MainSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-main-scene-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::InputSystem>();
        eng->AddSystem<engine::PhysicsSystem>();
        eng->AddSystem(engine::RenderSystem::CreateNull(640, 360));
        // A short wait on the network each frame, so the loop does not spin while the
        // server works on its own threads.
        eng->AddSystem<engine::HttpSystem>(client, 2);
        game::InputUtil::ResetAll();
        game::NetUtility::SetHttpClient(&client);
        game::NetUtility::ResetForNewRun();
        game::PNGLoader::ResetForNewRun();
        game::LoginManager::SetUserRecord(std::nullopt);
        game::RegisterMainScenes();
    }
    void TearDown() override {
        eng.reset();
        client.CancelAll();
        game::NetUtility::SetHttpClient(nullptr);
        game::NetSettings::Reset();
        game::InputUtil::ResetAll();
        engine::World::Reset();
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
        fs::remove(server::DefaultUserIdKeyPath(dir.string()));
    }

    void StartServer() {
        seeded = SeedStore(dir);
        embedded = std::make_unique<server::EmbeddedServer>(dir.string(), 0);
        std::string error;
        ASSERT_TRUE(embedded->Start(&error)) << error;
        ASSERT_TRUE(game::NetSettings::UseServer(embedded->BaseUrl()));
    }
    void Open(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        Step();
    }
    void Step() {
        clock->Advance(1.0 / 60.0);
        eng->RunFrame();
    }
    // Frames until `done` holds, at most `limit` (a generous bound for loaded machines:
    // each frame waits at most 2 ms on the network).
    bool RunUntil(const std::function<bool()>& done, int limit = 6000) {
        for (int i = 0; i < limit && !done(); ++i) Step();
        return done();
    }
    static std::vector<LobbyCanvas*> Canvases() {
        return engine::FindObjectsOfType<LobbyCanvas>();
    }
    static int Textured() {
        int n = 0;
        for (LobbyCanvas* c : Canvases()) n += c->HasTexture();
        return n;
    }
    static const engine::Texture2D* Shown(LobbyCanvas* c) {
        auto* sr = c->canvasSpriteRenderer.Get();
        return sr && sr->sprite ? sr->sprite->texture().get() : nullptr;
    }
    const Seeded* Find(const std::string& id) const {
        for (const auto& s : seeded)
            if (s.id == id) return &s;
        return nullptr;
    }

    fs::path dir;
    engine::HttpClient client;
    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<server::EmbeddedServer> embedded;
    std::vector<Seeded> seeded;
};

TEST_F(MainSceneTest, MainSceneHangsCompletedPaintingsWithImagesAndPainters) {
    StartServer();
    Open(game::ScenesExtensions::MAIN_SCENE_NAME);
    ASSERT_EQ(Canvases().size(), 6u);
    ASSERT_TRUE(RunUntil([] { return Textured() == 3; })) << Textured() << " canvases got an image";

    std::vector<std::string> ids;
    for (LobbyCanvas* c : Canvases()) {
        if (!c->fileData()) {
            EXPECT_EQ(Shown(c), nullptr) << "a canvas without a painting stays blank";
            continue;
        }
        const Seeded* s = Find(c->fileData()->id);
        ASSERT_NE(s, nullptr) << "only completed paintings are hung: " << c->fileData()->id;
        ids.push_back(s->id);
        EXPECT_EQ(Shown(c), c->mainTex().get());
        EXPECT_EQ(c->mainTex()->width(), 512);
        std::string expected = s->painter1.empty() ? s->id + " \u2014 " + s->painter2
                                                   : s->id + " \u2014 " + s->painter1 + " & " + s->painter2;
        EXPECT_EQ(c->LabelShown(), expected);
    }
    EXPECT_EQ(ids.size(), 3u);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a painting hangs once";
}

TEST_F(MainSceneTest, TopRatedSceneHangsTheMostLikedFirst) {
    StartServer();
    Open(game::ScenesExtensions::TOP_RATED_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] { return Textured() == 3; }));
    LobbyCanvas* first = Canvases().front();
    ASSERT_TRUE(first->fileData());
    const Seeded* s = Find(first->fileData()->id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->likes, 3);
    EXPECT_EQ(first->LabelShown(), s->id + " \u2014 bo & ada");
}

TEST_F(MainSceneTest, LeavingWhileImagesLoadHangsNothingOfTheOldRoomInTheNewOne) {
    StartServer();
    Open(game::ScenesExtensions::MAIN_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] {
        for (LobbyCanvas* c : Canvases())
            if (c->fileData()) return true;
        return false;
    }));
    Open(game::ScenesExtensions::TOP_RATED_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] { return Textured() == 3; }));
    for (int i = 0; i < 30; ++i) Step();  // late replies of the old room have landed
    std::vector<LobbyCanvas*> canvases = Canvases();
    ASSERT_EQ(canvases.size(), 6u);
    EXPECT_EQ(Find(canvases[0]->fileData()->id)->likes, 3);
    EXPECT_EQ(Textured(), 3);
}

TEST_F(MainSceneTest, WithoutAServerTheRoomStaysBlankAndWarns) {
    // A port nothing listens on: a server that was started and stopped.
    {
        server::EmbeddedServer gone((dir / "gone").string(), 0);
        ASSERT_TRUE(gone.Start());
        ASSERT_TRUE(game::NetSettings::UseServer(gone.BaseUrl()));
    }
    engine::LogCapture log;
    Open(game::ScenesExtensions::MAIN_SCENE_NAME);
    EXPECT_TRUE(RunUntil([&] { return log.Contains(engine::LogLevel::Warning, "Lobby: "); }, 3000));
    for (LobbyCanvas* c : Canvases()) {
        EXPECT_FALSE(c->fileData());
        EXPECT_EQ(Shown(c), nullptr);
    }
}

}  // namespace

namespace {

TEST(LobbyCanvasLabel, NamesThePaintingAndWhicheverPaintersItHas) {
    struct Case {
        const char* painter1;
        const char* painter2;
        const char* expected;
    } cases[] = {
        {"ada", "bo", "p1 \u2014 ada & bo"},
        {"", "bo", "p1 \u2014 bo"},
        {"ada", "", "p1 \u2014 ada"},
        {"", "", "p1"},
    };
    for (const Case& c : cases) {
        protocol::FileData data;
        data.id = "p1";
        data.creator1Username = c.painter1;
        data.creator2Username = c.painter2;
        EXPECT_EQ(LobbyCanvas::LabelText(data), c.expected) << c.painter1 << " / " << c.painter2;
    }
}

}  // namespace
