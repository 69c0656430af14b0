// The lift into the entrance hall in the running game, headless, with no server to talk
// to: a first-time player starts at the bottom of the closed shaft under the start and
// rides up with the move keys held to no effect, arrives on the hall floor and walks out
// of the car into the hall; the next load of the scene starts on the hall floor with the
// car already up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_event.h"
#include "engine/physics/physics.h"
#include "game/attractions/intro_elevator.h"
#include "game/frame/scenes.h"
#include "game/player/player.h"
#include "game/player/player_builder.h"
#include "game/scenes/intro_elevator_builder.h"
#include "game/scenes/rooms/entrance_area.h"
#include "headless_game.h"
#include "server/embedded_server.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Key;
using engine::Vector3;
using game::EntranceHall;
using game::IntroElevator;
using game::Player;

float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

uint32_t WorldOnly() {
    return engine::Physics::DEFAULT_RAYCAST_LAYERS & ~(1u << static_cast<uint32_t>(game::PlayerBuilder::PlayerLayer()));
}

// Where the car stands when it is up: the middle of its floor's top.
Vector3 CarTop(const IntroElevator& lift) {
    const engine::Transform* parent = lift.platformT->parent();
    return parent ? parent->TransformPoint(lift.platformEndPos) : lift.platformEndPos;
}

TEST(IntroElevatorE2E, AFreshPlayerRidesUpToTheHallFloorAndWalksOut) {
    const fs::path dir = fs::temp_directory_path() / ("overpaint-intro-lift-" + std::to_string(::getpid()));
    std::string url;
    {
        // A port nothing listens on: a server that was started and stopped.
        server::EmbeddedServer gone(dir.string(), 0);
        ASSERT_TRUE(gone.Start());
        url = gone.BaseUrl();
    }
    {
        e2e::HeadlessGame game(url, e2e::IntroRide::Play);
        ASSERT_TRUE(game.ok);
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        ASSERT_TRUE(game.RunUntil([] { return Player::instance && engine::FindObjectOfType<IntroElevator>(); }, 600));
        game.Frame();
        Player* player = Player::instance.Get();
        IntroElevator* lift = engine::FindObjectOfType<IntroElevator>();
        const Vector3 top = CarTop(*lift);
        const float opening = EntranceHall::INTRO_LIFT_OPENING;

        // In the car at the bottom of the shaft, under the start, with nothing to steer.
        ASSERT_EQ(player->t->parent(), lift->platformT.Get()) << "the player does not ride the car";
        const Vector3 bottom = player->t->position();
        EXPECT_LT(bottom.y, top.y - EntranceHall::INTRO_LIFT_DEPTH / 2) << "the ride starts deep in the shaft";
        EXPECT_LT(Flat(bottom, top), 0.01f);
        EXPECT_LT(Flat(bottom, EntranceHall::PLAYER_START), 0.01f) << "the car comes up under the usual start";
        EXPECT_FALSE(player->enabled());
        // The shaft is closed round the car and under it: no way out but up.
        const Vector3 chest = bottom + Vector3{0, 1, 0};
        for (Vector3 way : {Vector3::Left(), Vector3::Right(), Vector3::Forward(), Vector3::Back(), Vector3::Down()}) {
            engine::RaycastHit hit;
            EXPECT_TRUE(engine::Physics::Raycast(chest, way, hit, opening, WorldOnly()))
                << "open shaft towards (" << way.x << ", " << way.y << ", " << way.z << ")";
        }

        // The move keys do nothing on the way up.
        game.Frame({InputEvent::KeyDown(Key::W)});
        float drift = 0, lowest = bottom.y;
        int rideFrames = 0;
        const int limit = static_cast<int>(60 * (game::IntroElevatorRide::MOVE_TIME + 10));
        ASSERT_TRUE(game.RunUntil(
            [&] {
                if (player->t->parent() != lift->platformT.Get()) return true;
                ++rideFrames;
                drift = std::max(drift, Flat(player->t->position(), bottom));
                lowest = std::min(lowest, player->t->position().y);
                return false;
            },
            limit))
            << "the ride did not end";
        EXPECT_LT(drift, 0.01f) << "the player steered the car";
        EXPECT_GE(lowest, bottom.y - 0.01f) << "the car went down on its way up";
        EXPECT_GT(rideFrames, 60 * 3) << "the ride is over in a blink";
        // At the top: the car closes the floor and the player stands on it with control back.
        EXPECT_TRUE(IntroElevator::alreadyPlayedAnimation);
        EXPECT_NEAR(lift->platformT->localPosition().y, lift->platformEndPos.y, 1e-4f);
        EXPECT_NEAR(player->t->position().y, top.y + IntroElevator::PLAYER_HEIGHT, 0.05f);
        EXPECT_TRUE(player->enabled());
        ASSERT_TRUE(player->characterController);
        EXPECT_TRUE(player->characterController->enabled());

        // Still holding the key: out of the car and down the hall, on the floor all the way.
        for (int i = 0; i < 90; ++i) {
            game.Frame();
            ASSERT_GT(player->t->position().y, top.y - 0.2f) << "fell through the hall floor after " << i << " frames";
        }
        game.Frame({InputEvent::KeyUp(Key::W)});
        EXPECT_GT(player->t->position().x - top.x, opening / 2 + game::PlayerBuilder::RADIUS + 1)
            << "the player did not walk out of the car";
        EXPECT_LT(std::abs(player->t->position().z - top.z), 0.5f) << "walked out crooked";

        // The next load of the scene: the car is up and the player starts on it, free to walk.
        const engine::Ref<IntroElevator> oldLift(lift);
        engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
        ASSERT_TRUE(game.RunUntil([&] { return !oldLift && engine::FindObjectOfType<IntroElevator>(); }, 600));
        for (int i = 0; i < 30; ++i) game.Frame();
        IntroElevator* again = engine::FindObjectOfType<IntroElevator>();
        Player* next = Player::instance.Get();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next->t->parent(), again->platformT.Get());
        EXPECT_TRUE(next->enabled());
        EXPECT_NEAR(again->platformT->localPosition().y, again->platformEndPos.y, 1e-4f);
        EXPECT_NEAR(next->t->position().y, EntranceHall::PLAYER_START.y, 0.1f) << "a later start is not on the floor";
        EXPECT_LT(Flat(next->t->position(), EntranceHall::PLAYER_START), 0.05f);
    }
    fs::remove_all(dir);
}

}  // namespace
