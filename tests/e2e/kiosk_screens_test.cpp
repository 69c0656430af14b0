// Every page of the login kiosk and the send-to-easel panel drawn by the running game at
// 1280 x 720 (real GL on a surfaceless context; skipped without one), in English, in
// Japanese and in dark mode. Each picture must show the screen in the mode's own paper
// colour with ink on it; with OVERPAINT_SCREENSHOT_DIR set the pictures are written
// there as kiosk-*.png for people to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_style.h"
#include "game/accounts/login_kiosk.h"
#include "game/accounts/player_ui.h"
#include "game/frame/date_utility.h"
#include "game/frame/game_shaders.h"
#include "game/frame/scenes.h"
#include "game/gallery/painting_canvas.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/scenes/game_wiring.h"
#include "game/scenes/main_scene.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"
#include "server/embedded_server.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a game in-process, moves it to the kiosk, changes pages through direct calls on
// the screens rather than mouse or key events, and samples pixels of the captured frame. The
// fixture owns the server and its folder; a game object inside the test body owns the engine and
// ends before the fixture stops the server. Much of the game's state is static, so the constructor
// and destructor both reset it and two games must not overlap. Pages change at once, but replies
// and camera movement need frames to be run.
constexpr int WIDTH = 1280, HEIGHT = 720;
// Milliseconds, in 64 bits because the feed ages outgrow 32: 45 * DAY is 3,888,000,000.
constexpr int64_t MINUTE = 60 * 1000, DAY = 24 * 60 * MINUTE;

// The game in "MainScene" at the size people look at, the player at the kiosk's screen.
class ScreensGame {
public:
    // Builds the whole game and uses the kiosk without walking to it. Failures are left in the
    // fields for the test to check: render stays null without a GL context, kiosk or player stays
    // null if the scene lacks them, and AtScreen() is still false if the camera has not arrived
    // after 300 frames.
    ScreensGame(const std::string& serverUrl, game::SupportedLanguage language, bool dark) {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::InputSystem>();
        eng->AddSystem<engine::PhysicsSystem>();
        if (auto graphics = engine::RenderSystem::CreateSurfaceless(WIDTH, HEIGHT, &error)) {
            render = graphics.get();
            eng->AddSystem(std::move(graphics));
        }
        // The 2 lets each frame wait up to two milliseconds on the network, so loops that wait for
        // a reply do not spin.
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
        game::NetSettings::UseServer(serverUrl);
        // Language and mode are set before the scene loads, so its screens start out in them.
        game::Localizer::LoadLanguage(language);
        game::SettingsManager::SetDarkModeEnabled(dark);
        // Everything above is set up even without a context, so the destructor has the same state
        // to undo either way.
        if (!render) return;
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        Frames(60);
        kiosk = engine::FindObjectOfType<game::LoginKiosk>();
        player = game::Player::instance.Get();
        if (!kiosk || !player) return;
        player->InteractWithObject(kiosk);
        for (int i = 0; i < 300 && !kiosk->AtScreen(); ++i) Frames(1);
    }
    // Language and mode go back to their defaults while the engine still exists. The engine then
    // goes before the client's requests are cancelled, and the static pointer to the client is
    // cleared before the client itself is destroyed.
    ~ScreensGame() {
        game::SettingsManager::SetDarkModeEnabled(false);
        game::Localizer::LoadLanguage(game::SupportedLanguage::English);
        eng.reset();
        client.CancelAll();
        game::NetUtility::SetHttpClient(nullptr);
        game::NetSettings::Reset();
        game::InputUtil::ResetAll();
        game::LoginManager::LogOut();
        game::LoginManager::SetUserRecord(std::nullopt);
        engine::World::Reset();
        engine::Input::Reset();
    }
    // Game time moves only here, a sixtieth of a second per frame, so Frames(60) is one game
    // second however long the drawing takes.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->Advance(1.0 / 60.0);
            eng->RunFrame();
        }
    }
    // What the last frame shows, written as `name` when pictures are asked for.
    engine::Texture2DPtr Shot(const std::string& name) {
        // Changes made by direct calls reach the picture only once frames have run.
        Frames(3);
        engine::Texture2DPtr shot = render->CaptureScreen();
        if (const char* dir = std::getenv("OVERPAINT_SCREENSHOT_DIR"); dir && *dir && shot) {
            fs::create_directories(dir);
            EXPECT_TRUE(render->SaveScreenshot((fs::path(dir) / ("kiosk-" + name + ".png")).string()));
        }
        return shot;
    }

    std::string error;
    // Owned by the engine. Shot() uses it unchecked, so a test must look for null first.
    engine::RenderSystem* render = nullptr;
    game::LoginKiosk* kiosk = nullptr;
    game::Player* player = nullptr;

private:
    // Declared before the engine so that it is destroyed after it, since the engine's HTTP system
    // works with this client.
    engine::HttpClient client;
    std::unique_ptr<engine::Engine> eng;
    engine::ManualClock* clock = nullptr;
};

// Sum of the three channel differences, from 0 for equal colours to 3 for black against white;
// alpha is ignored. Twelve steps of 255 off in each channel gives 36 / 255, about 0.14, which
// passes a limit of 0.15; thirteen gives 0.153 and fails.
float Distance(engine::Color32 a, engine::Color b) {
    return std::abs(a.r / 255.0f - b.r) + std::abs(a.g / 255.0f - b.g) + std::abs(a.b / 255.0f - b.b);
}

// The screen's middle is paper of the mode, and ink of the mode shows somewhere on it.
void ExpectPaperWithInk(const engine::Texture2DPtr& shot, bool dark) {
    ASSERT_TRUE(shot);
    const engine::Color paper = engine::UIStyle::Paper(dark), ink = engine::UIStyle::Ink(dark);
    // Inside the screen's left margin, clear of every control.
    EXPECT_LT(Distance(shot->GetPixel32(WIDTH * 3 / 16, HEIGHT / 2), paper), 0.15f);
    bool inked = false;
    // Searches the middle half of the picture, x 320 to 959 and y 180 to 539 on every second row,
    // and stops at the first match.
    for (int y = HEIGHT / 4; y < 3 * HEIGHT / 4 && !inked; y += 2)
        for (int x = WIDTH / 4; x < 3 * WIDTH / 4 && !inked; ++x) inked = Distance(shot->GetPixel32(x, y), ink) < 0.3f;
    EXPECT_TRUE(inked) << "no text on the screen";
}

// The count also goes into the piece id, so entries with different counts get different ids: a
// count of 4 gives 4242_1700000004_2.
protocol::FeedEntry Entry(int64_t ago, int32_t count, const std::string& path) {
    protocol::FeedEntry e;
    e.date = game::DateUtility::CurrentEpocTime() - ago;
    e.type = "like";
    e.pieceId = "4242_" + std::to_string(1700000000 + count) + "_2";
    e.path = path;
    e.count = count;
    return e;
}

class KioskScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-kiosk-screens-" + std::to_string(getpid()));
        // Both tests run under one process id and so share this path; clearing it gives each an
        // empty store.
        fs::remove_all(dir);
        embedded = std::make_unique<server::EmbeddedServer>(dir.string(), 0);
        std::string error;
        ASSERT_TRUE(embedded->Start(&error)) << error;
    }
    void TearDown() override {
        // The server stops before its folder is deleted. The null check covers a SetUp that failed
        // early.
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<server::EmbeddedServer> embedded;
};

TEST_F(KioskScreensTest, EveryPageInEnglish) {
    ScreensGame g(embedded->BaseUrl(), game::SupportedLanguage::English, false);
    if (!g.render) GTEST_SKIP() << "no surfaceless GL context: " << g.error;
    ASSERT_TRUE(g.kiosk && g.kiosk->AtScreen());
    game::LoginKiosk& k = *g.kiosk;

    // Log in, with a refused attempt's message.
    k.loginScreen->emailField->SetText("ann@example.com");
    k.loginScreen->passwordField->SetText("not the one");
    k.loginScreen->TryLogIn();
    // The refusal comes from the server, so frames must run until it arrives. The store is empty
    // and no account matches.
    for (int i = 0; i < 600 && k.loginScreen->errorText->text().empty(); ++i) g.Frames(1);
    EXPECT_EQ(k.loginScreen->errorText->text(), "unrecognized email/password");
    ExpectPaperWithInk(g.Shot("login"), false);

    k.GoToSignUpPage();
    k.signUpScreen->usernameField->SetText("newpainter");
    k.signUpScreen->emailField->SetText("new@example.com");
    k.signUpScreen->passwordField->SetText("brushes");
    k.signUpScreen->passwordConfirmField->SetText("brushed");
    k.signUpScreen->TrySignUp();
    ExpectPaperWithInk(g.Shot("signup"), false);

    k.GoToSteamSignUpPage();
    ExpectPaperWithInk(g.Shot("platform-signup"), false);

    // A player with likes: three entries since the last visit, two before it.
    const std::string image = embedded->BaseUrl() + "images/";
    protocol::UserRecord record;
    record.username = "ann";
    record.id = "0123456789abcdef";
    // The entries aged three minutes, five hours and a day plus one millisecond are newer than
    // this; those aged 3 and 45 days are older.
    record.lastCheckedFeed = game::DateUtility::CurrentEpocTime() - 2 * DAY;
    record.feed = {Entry(3 * MINUTE, 1, image + "a.png"), Entry(5 * 60 * MINUTE, 4, image + "b.png"),
                   Entry(DAY + 1, 2, image + "c.png"), Entry(3 * DAY, 7, image + "d.png"),
                   Entry(45 * DAY, 12, image + "e.png")};
    // The thumbnails as the run has them cached: one colour per painting.
    const engine::Color32 colours[] = {{230, 120, 40, 255}, {60, 140, 220, 255}, {90, 180, 90, 255},
                                       {200, 60, 120, 255}, {240, 200, 60, 255}};
    // The cache is keyed by image path and filled before the login, so the feed finds its pictures
    // there. Each entry needs its own colour: a sixth entry would read past the array.
    for (size_t i = 0; i < record.feed.size(); ++i) {
        auto tex = std::make_shared<engine::Texture2D>(64, 64);
        tex->Fill(colours[i]);
        tex->Apply();
        game::FeedEntryUI::SpriteCache()[record.feed[i].path] = game::PaintingCanvas::Get512SpriteForTex(tex);
    }
    protocol::FileData piece;
    piece.likes = 26;
    record.myPieces = {piece};
    // The record goes straight to the kiosk, so no such account has to exist on the server.
    k.HandleLogin(record);
    ExpectPaperWithInk(g.Shot("account"), false);
    // Counts entries, not likes: the three new ones carry 1 + 4 + 2 = 7 likes, yet the badge reads
    // 3.
    EXPECT_EQ(k.notificationCountText->text(), "3");

    k.GoToFeedPage();
    ASSERT_EQ(k.feedScreen->Lines().size(), 5u);
    ExpectPaperWithInk(g.Shot("feed"), false);

    // The send-to-easel panel, with an id that names no painting.
    k.Exit();
    // Leaving the kiosk takes some frames, and the panel should open only once the player has
    // control again.
    for (int i = 0; i < 300 && !g.player->HasControl(); ++i) g.Frames(1);
    auto* hud = dynamic_cast<game::PlayerUI*>(g.player->playerUI.Get());
    ASSERT_NE(hud, nullptr);
    // The panel is opened by a direct call, so the test takes the walking controls itself and the
    // callback hands them back.
    g.player->RequestFPSControllerDisabled(*hud);
    hud->OpenSendToEaselUI([&] { g.player->ReleaseFPSControllerDisabled(*hud); });
    hud->sendToEaselField->SetText("https://overpaint.example/view/not-a-painting");
    hud->TrySendToEasel();
    EXPECT_EQ(hud->SendToEaselError(), game::Localizer::GetText("painting_not_found"));
    ExpectPaperWithInk(g.Shot("send-to-easel"), false);
}

TEST_F(KioskScreensTest, JapaneseAndDarkMode) {
    {
        // The inner block ends this game before the next is built; otherwise its destructor would
        // reset the world and language under the second one.
        ScreensGame g(embedded->BaseUrl(), game::SupportedLanguage::Japanese, false);
        if (!g.render) GTEST_SKIP() << "no surfaceless GL context: " << g.error;
        ASSERT_TRUE(g.kiosk && g.kiosk->AtScreen());
        g.kiosk->GoToSignUpPage();
        g.kiosk->signUpScreen->passwordField->SetText("a");
        g.kiosk->signUpScreen->passwordConfirmField->SetText("b");
        g.kiosk->signUpScreen->TrySignUp();
        // Checked with no frame run in between, so the mismatch is found without asking the
        // server.
        EXPECT_EQ(g.kiosk->signUpScreen->errorText->text(), "パスワードが一致しません");
        ExpectPaperWithInk(g.Shot("signup-japanese"), false);
    }
    ScreensGame g(embedded->BaseUrl(), game::SupportedLanguage::English, true);
    // A missing context leaves the kiosk null, so the test stops here before Shot() can use a null
    // renderer.
    ASSERT_TRUE(g.kiosk && g.kiosk->AtScreen());
    ExpectPaperWithInk(g.Shot("login-dark"), true);
}

}  // namespace
