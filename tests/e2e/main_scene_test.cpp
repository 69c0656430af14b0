// The museum's scenes against the client's embedded server on loopback: the endless
// gallery's first rooms in "MainScene" hang the feed's paintings with their images and
// painters, "TopRatedScene" hangs the most liked painting first with its rank, a scene
// change while images load leaves nothing of the old scene in the new one, and with no
// server the museum still stands with blank canvases. The store is filled directly
// before the server starts, so which paintings exist is known.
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
#include "game/attractions/intro_elevator.h"
#include "game/frame/scenes.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/scenes/game_wiring.h"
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
using game::GalleryPaintingCanvas;
using game::PaintingStatus;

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
        game::WireGameSystems(*eng);
        game::RegisterMainScenes();
        // These are about the rooms, not the lift: the player starts on the hall floor.
        game::IntroElevator::alreadyPlayedAnimation = true;
    }
    void TearDown() override {
        eng.reset();
        client.CancelAll();
        game::NetUtility::SetHttpClient(nullptr);
        game::NetSettings::Reset();
        game::InputUtil::ResetAll();
        engine::World::Reset();
        game::IntroElevator::alreadyPlayedAnimation = false;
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
    // The gallery's canvases (the easel's is not one of them).
    static std::vector<GalleryPaintingCanvas*> Canvases() {
        std::vector<GalleryPaintingCanvas*> out;
        for (GalleryPaintingCanvas* c : engine::FindObjectsOfType<GalleryPaintingCanvas>())
            if (!c->IsEasel()) out.push_back(c);
        return out;
    }
    static std::vector<GalleryPaintingCanvas*> Showing() {
        std::vector<GalleryPaintingCanvas*> out;
        for (GalleryPaintingCanvas* c : Canvases())
            if (c->fileData && c->mainTex) out.push_back(c);
        return out;
    }
    static const engine::Texture2D* Shown(GalleryPaintingCanvas* c) {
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

TEST_F(MainSceneTest, TheFirstRoomsHangTheFeedsPaintingsWithImagesAndPainters) {
    StartServer();
    Open(game::ScenesExtensions::MAIN_SCENE_NAME);
    // The three completed paintings and the one to fix, each hung once, with its image.
    ASSERT_TRUE(RunUntil([] { return Showing().size() >= 4; })) << Showing().size() << " canvases got an image";
    for (int i = 0; i < 120; ++i) Step();  // the rooms around the entrance have filled
    std::vector<std::string> ids;
    for (GalleryPaintingCanvas* c : Showing()) {
        EXPECT_EQ(Shown(c), c->mainTex.get());
        EXPECT_EQ(c->mainTex->width(), 512);
        // The hall of fame in the east wing shows the same paintings again, by its own rules.
        if (c->GetPaintingStatus() == PaintingStatus::HallOfFame) continue;
        ids.push_back(c->fileData->id);
        if (const Seeded* s = Find(c->fileData->id)) {
            EXPECT_EQ(c->GetPaintingStatus(), PaintingStatus::Complete);
            EXPECT_EQ(c->fileData->creator1Username, s->painter1);
            EXPECT_EQ(c->fileData->creator2Username, s->painter2);
            EXPECT_TRUE(c->barrier && c->barrier->activeSelf()) << "a finished painting is kept behind its barrier";
        } else {
            EXPECT_EQ(c->GetPaintingStatus(), PaintingStatus::NeedsFixing) << c->fileData->id;
            EXPECT_TRUE(c->fixThisSign && c->fixThisSign->activeSelf());
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a painting hangs once";
    // Where the feed has run dry the rooms hang blank canvases to paint.
    int blanks = 0;
    for (GalleryPaintingCanvas* c : Canvases()) blanks += !c->fileData && c->GetPaintingStatus() == PaintingStatus::Blank;
    EXPECT_GT(blanks, 0);
}

TEST_F(MainSceneTest, TopRatedSceneHangsTheMostLikedFirst) {
    StartServer();
    Open(game::ScenesExtensions::TOP_RATED_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] { return Showing().size() == 3; }));
    GalleryPaintingCanvas* first = nullptr;
    for (GalleryPaintingCanvas* c : Showing()) {
        EXPECT_EQ(c->GetPaintingStatus(), PaintingStatus::HallOfFame);
        if (c->indexText && c->indexText->gameObject()->activeSelf() && c->indexText->text() == "1") first = c;
    }
    ASSERT_NE(first, nullptr) << "the best painting carries rank 1";
    const Seeded* s = Find(first->fileData->id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->likes, 3);
    EXPECT_EQ(first->fileData->creator1Username, "bo");
    EXPECT_EQ(first->fileData->creator2Username, "ada");
}

TEST_F(MainSceneTest, LeavingWhileImagesLoadHangsNothingOfTheOldSceneInTheNewOne) {
    StartServer();
    Open(game::ScenesExtensions::MAIN_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] {
        for (GalleryPaintingCanvas* c : Canvases())
            if (c->fileData) return true;
        return false;
    }));
    Open(game::ScenesExtensions::TOP_RATED_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] { return Showing().size() == 3; }));
    for (int i = 0; i < 60; ++i) Step();  // late replies of the old scene have landed
    for (GalleryPaintingCanvas* c : Canvases()) {
        ASSERT_TRUE(c->fileData) << "the top-rated rooms hang only top-rated paintings";
        EXPECT_NE(Find(c->fileData->id), nullptr);
        EXPECT_EQ(c->GetPaintingStatus(), PaintingStatus::HallOfFame);
    }
    EXPECT_EQ(Showing().size(), 3u);
}

TEST_F(MainSceneTest, WithoutAServerTheMuseumStandsWithBlankCanvases) {
    // A port nothing listens on: a server that was started and stopped.
    {
        server::EmbeddedServer gone((dir / "gone").string(), 0);
        ASSERT_TRUE(gone.Start());
        ASSERT_TRUE(game::NetSettings::UseServer(gone.BaseUrl()));
    }
    Open(game::ScenesExtensions::MAIN_SCENE_NAME);
    ASSERT_TRUE(RunUntil([] { return Canvases().size() >= 8; }, 3000)) << "the rooms around the entrance fill";
    for (GalleryPaintingCanvas* c : Canvases()) {
        EXPECT_FALSE(c->fileData);
        EXPECT_EQ(c->GetPaintingStatus(), PaintingStatus::Blank);
    }
    ASSERT_NE(game::Player::instance.Get(), nullptr);
    EXPECT_TRUE(game::Player::instance->HasControl()) << "nothing waits on the server";
}

}  // namespace
