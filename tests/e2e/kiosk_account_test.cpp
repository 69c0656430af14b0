// A new player's account, end to end in the running game, headless against the client's
// embedded server with every input injected as platform events: in "MainScene" the player
// walks up to the login kiosk by the entrance, uses it, signs up on its screen by mouse
// and keyboard, logs out, and logs in again, and opens the send-to-easel panel with its
// key chord. A second game started on the same data
// folder then shows the account page at the kiosk without any input, logging the login
// it restored exactly once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/accounts/login_kiosk.h"
#include "game/accounts/player_ui.h"
#include "game/frame/scenes.h"
#include "game/net/login_manager.h"
#include "game/player/player.h"
#include "server/embedded_server.h"
#include "tests/e2e/headless_game.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Key;

constexpr const char* NAME = "newpainter";
constexpr const char* EMAIL = "new@example.com";
constexpr const char* PASSWORD = "brush strokes 22";

class KioskAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-kiosk-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
        embedded = std::make_unique<server::EmbeddedServer>((dir / "server").string(), 0);
        std::string error;
        ASSERT_TRUE(embedded->Start(&error)) << error;
        StartGame();
    }
    void TearDown() override {
        game.reset();
        engine::PlayerPrefs::UseInMemory();
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
    }
    // A game on the one data folder, in "MainScene".
    void StartGame() {
        game.reset();
        game = std::make_unique<e2e::HeadlessGame>(embedded->BaseUrl());
        ASSERT_TRUE(game->ok);
        ASSERT_TRUE(engine::PlayerPrefs::UseFile(dir / "profile" / "prefs.sqlite"));
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        game->Frame();
        kiosk = engine::FindObjectOfType<game::LoginKiosk>();
        player = game::Player::instance.Get();
        ASSERT_TRUE(kiosk && player);
    }
    std::string Page() const {
        auto on = [](const engine::Component* c) { return c && c->gameObject()->activeSelf(); };
        if (on(kiosk->loginScreen.Get())) return "login";
        if (on(kiosk->signUpScreen.Get())) return "signup";
        if (on(kiosk->loggedInScreen.Get())) return "account";
        if (on(kiosk->feedScreen.Get())) return "feed";
        return "";
    }
    // A click on a control of the kiosk's screen, where the camera sees it.
    void ClickOn(const engine::Component& control) {
        engine::Camera* camera = player->mainCamera.Get();
        ASSERT_NE(camera, nullptr);
        auto* rect = control.GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        const engine::Vector3 middle = (corners[0] + corners[2]) * 0.5f;
        // A screen canvas lays its controls out in its own units, scaled to the screen; the
        // kiosk's canvas stands in the world.
        auto* canvas = control.gameObject()->GetComponentInParent<engine::Canvas>(true);
        const bool onScreen = canvas && canvas->renderMode == engine::RenderMode::ScreenSpaceOverlay;
        const engine::Vector3 at = onScreen ? middle * canvas->scaleFactor() : camera->WorldToScreenPoint(middle);
        const engine::Vector2 to{at.x, at.y};
        engine::Input::Queue(InputEvent::MouseMove(to, to - game->pointer));
        game->pointer = to;
        game->Frame();
        game->Frame({InputEvent::MouseDown(engine::MouseButton::Left)});
        game->Frame({InputEvent::MouseUp(engine::MouseButton::Left)});
        game->Frame();
    }
    void TypeInto(const engine::InputField& field, const std::string& text) {
        ClickOn(field);
        game->Frame({InputEvent::Text(text)});
        game->Frame();
    }

    fs::path dir;
    std::unique_ptr<server::EmbeddedServer> embedded;
    std::unique_ptr<e2e::HeadlessGame> game;
    game::LoginKiosk* kiosk = nullptr;
    game::Player* player = nullptr;
};

TEST_F(KioskAccountTest, ANewPlayerSignsUpLogsOutAndInAndARestartKeepsTheLogin) {
    EXPECT_EQ(Page(), "login");
    EXPECT_FALSE(game::LoginManager::IsLoggedIn());

    // A few steps in front of the kiosk, facing it, then walking up until it is the target.
    const engine::Vector3 facing = kiosk->transform()->forward();
    engine::Vector3 spot = kiosk->transform()->position() - facing * 4.0f;
    spot.y = 0.05f;
    player->t->SetPosition(spot);
    player->t->SetRotation(engine::Quaternion::LookRotation(engine::Vector3{facing.x, 0, facing.z}.Normalized()));
    player->firstPersonController->ResetCameraRotation();
    for (int i = 0; i < 60; ++i) game->Frame();
    game->Frame({InputEvent::KeyDown(Key::W)});
    ASSERT_TRUE(game->RunUntil([&] { return player->CurrentObject() == kiosk; }, 600)) << "the kiosk never came in reach";
    game->Frame({InputEvent::KeyUp(Key::W)});
    for (int i = 0; i < 10; ++i) game->Frame();

    // Using it takes the player's control and glides the camera to the screen.
    game->Press(Key::E);
    EXPECT_FALSE(player->HasControl());
    ASSERT_TRUE(game->RunUntil([&] { return kiosk->AtScreen(); }, 600));

    // Sign up.
    ClickOn(*kiosk->signUpButton);
    ASSERT_EQ(Page(), "signup");
    game::SignUpScreen& s = *kiosk->signUpScreen;
    TypeInto(*s.usernameField, NAME);
    TypeInto(*s.emailField, EMAIL);
    TypeInto(*s.passwordField, PASSWORD);
    TypeInto(*s.passwordConfirmField, PASSWORD);
    EXPECT_EQ(s.usernameField->text(), NAME);
    EXPECT_EQ(s.passwordConfirmField->text(), PASSWORD);
    ClickOn(*s.signUpButton);
    ASSERT_TRUE(game->RunUntil([&] { return Page() == "account"; })) << s.errorText->text();
    EXPECT_EQ(game::LoginManager::Username(), NAME);
    EXPECT_EQ(kiosk->loggedInScreen->usernameText->text(), NAME);

    // Log out, and in again.
    ClickOn(*kiosk->logOutButton);
    ASSERT_EQ(Page(), "login");
    EXPECT_FALSE(game::LoginManager::IsLoggedIn());
    game::LoginScreen& login = *kiosk->loginScreen;
    TypeInto(*login.emailField, EMAIL);
    TypeInto(*login.passwordField, PASSWORD);
    ClickOn(*login.loginButton);
    ASSERT_TRUE(game->RunUntil([&] { return Page() == "account"; })) << login.errorText->text();
    EXPECT_EQ(game::LoginManager::Username(), NAME);

    // Stepping back gives the player control again.
    game->Press(Key::Escape);
    ASSERT_TRUE(game->RunUntil([&] { return player->HasControl(); }, 600));

    // Logged in, Shift+L+O opens the send-to-easel panel; its cancel button closes it.
    auto* hud = dynamic_cast<game::PlayerUI*>(player->playerUI.Get());
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->SendToEaselOpen());
    game->Frame({InputEvent::KeyDown(Key::LeftShift), InputEvent::KeyDown(Key::L), InputEvent::KeyDown(Key::O)});
    game->Frame({InputEvent::KeyUp(Key::O), InputEvent::KeyUp(Key::L), InputEvent::KeyUp(Key::LeftShift)});
    ASSERT_TRUE(hud->SendToEaselOpen());
    EXPECT_FALSE(player->HasControl());
    ClickOn(*hud->cancelSendToEaselButton);
    EXPECT_FALSE(hud->SendToEaselOpen());
    EXPECT_TRUE(player->HasControl());

    // A new start on the same data folder: the account page, with no input at all.
    {
        engine::LogCapture log;
        StartGame();
        ASSERT_TRUE(game->RunUntil([&] { return Page() == "account"; }));
        EXPECT_EQ(game::LoginManager::Username(), NAME);
        EXPECT_EQ(kiosk->loggedInScreen->usernameText->text(), NAME);
        for (int i = 0; i < 30; ++i) game->Frame();
        size_t lines = 0;
        for (const auto& entry : log.Entries()) lines += entry.message == std::string("Logged in as ") + NAME;
        EXPECT_EQ(lines, 1u);
    }
}

}  // namespace
