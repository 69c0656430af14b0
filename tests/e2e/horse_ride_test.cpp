// A ride on the entrance hall's horse in the whole game: the player walks up, mounts
// with Interact, rides forward with the movement keys, and gets off on the ground beside
// the horse with control back. No server is needed: the museum stands without one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "game/attractions/normal_horse.h"
#include "game/frame/scenes.h"
#include "game/player/player.h"
#include "game/scenes/main_scene.h"
#include "server/embedded_server.h"
#include "tests/e2e/headless_game.h"

namespace {

using engine::Key;
using engine::Vector3;

TEST(HorseRideTest, ThePlayerRidesTheEntranceHorseAndGetsOffBesideIt) {
    std::string url;
    {
        // A port nothing listens on any more.
        const auto dir = std::filesystem::temp_directory_path() / ("overpaint-horse-" + std::to_string(getpid()));
        server::EmbeddedServer gone(dir.string(), 0);
        ASSERT_TRUE(gone.Start());
        url = gone.BaseUrl();
        gone.Stop();
        std::filesystem::remove_all(dir);
    }
    e2e::HeadlessGame game(url);
    ASSERT_TRUE(game.ok);
    engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
    game.Frame();
    ASSERT_TRUE(game.RunUntil([] { return game::Player::instance && game::Player::instance->HasControl(); }, 600));
    game::Player* player = game::Player::instance.Get();

    // The horse nearest the entrance's start (the horses wake once the hall stands still).
    game::NormalHorse* horse = nullptr;
    auto nearest = [&] {
        for (auto* h : engine::FindObjectsOfType<game::NormalHorse>())
            if (!horse || Vector3::Distance(h->transform()->position(), player->playerStartPos) <
                              Vector3::Distance(horse->transform()->position(), player->playerStartPos))
                horse = h;
        return horse != nullptr;
    };
    ASSERT_TRUE(game.RunUntil(nearest, 120));
    ASSERT_LT(Vector3::Distance(horse->transform()->position(), player->playerStartPos), 8.0f) << "by the entrance";

    // Stand beside it, facing it, and use it.
    const Vector3 at = horse->transform()->position() - horse->transform()->right() * 2.5f;
    const Vector3 toHorse = horse->transform()->right();
    player->t->SetPositionAndRotation({at.x, player->t->position().y, at.z}, engine::Quaternion::LookRotation(toHorse));
    player->firstPersonController->ResetCameraRotation();
    ASSERT_TRUE(game.RunUntil([&] { return player->CurrentObject() == horse; }, 120)) << "the horse is targeted";
    game.Press(Key::E);
    ASSERT_TRUE(game.RunUntil([&] { return horse->isRiding; }, 200));
    EXPECT_EQ(player->t->parent(), horse->ridingPosT.Get());

    const Vector3 before = horse->transform()->position();
    game.Frame({engine::InputEvent::KeyDown(Key::W)});
    for (int i = 0; i < 60; ++i) game.Frame();
    game.Frame({engine::InputEvent::KeyUp(Key::W)});
    const Vector3 moved = horse->transform()->position() - before;
    EXPECT_GT((Vector3{moved.x, 0, moved.z}.Magnitude()), 1.0f) << "forward input drives the horse";
    EXPECT_LT(std::fabs(moved.y), 0.3f) << "it keeps to the floor";

    game.Press(Key::E);
    ASSERT_TRUE(game.RunUntil([&] { return !horse->isAnimating && !player->currentHorse; }, 200));
    EXPECT_EQ(player->t->parent(), nullptr);
    EXPECT_TRUE(player->HasControl());
    for (int i = 0; i < 30; ++i) game.Frame();
    const Vector3 off = player->t->position() - horse->transform()->position();
    EXPECT_GT((Vector3{off.x, 0, off.z}.Magnitude()), 1.0f) << "beside the horse, not in it";
    EXPECT_LT(std::fabs(player->t->position().y - horse->transform()->position().y), 0.5f) << "on the floor";
}

}  // namespace
