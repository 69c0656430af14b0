// The lift into the entrance: once per run, with the player's control off for the ride.
#include <gtest/gtest.h>

#include "attractions_fixture.h"
#include "game/attractions/intro_elevator.h"

namespace attractionstest {
namespace {

using engine::Vector3;

class IntroElevatorTest : public AttractionsFixture {
protected:
    void SetUp() override {
        AttractionsFixture::SetUp();
        game::IntroElevator::alreadyPlayedAnimation = false;
    }
    void TearDown() override {
        game::IntroElevator::alreadyPlayedAnimation = false;
        AttractionsFixture::TearDown();
    }
    game::IntroElevator* Elevator() {
        auto* go = engine::GameObject::Create("Intro Elevator");
        go->SetActive(false);
        auto* platform = Box({20, -6, 20}, {3, 0.2f, 3}, "Platform");
        auto* lift = go->AddComponent<game::IntroElevator>();
        lift->platformT = engine::Ref<engine::Transform>(platform->transform());
        lift->platformEndPos = {20, -0.1f, 20};
        lift->moveTime = 2;
        go->SetActive(true);
        return lift;
    }
};

TEST_F(IntroElevatorTest, TheFirstLoadLiftsThePlayerAndLaterLoadsStartAtTheTop) {
    MakePlayer({0, 0.05f, 0});
    Settle();
    engine::Transform* parentBefore = player->t->parent();
    game::IntroElevator* lift = Elevator();
    Frame();
    // Riding: on the platform, without control or capsule.
    EXPECT_EQ(player->t->parent(), lift->platformT.Get());
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(player->characterController->enabled());
    Seconds(1);
    const float midway = lift->platformT->localPosition().y;
    EXPECT_GT(midway, -6.0f);
    EXPECT_LT(midway, -0.1f);
    EXPECT_FALSE(game::IntroElevator::alreadyPlayedAnimation);
    Seconds(1.1f);
    EXPECT_NEAR(lift->platformT->localPosition().y, -0.1f, 1e-4f);
    EXPECT_TRUE(game::IntroElevator::alreadyPlayedAnimation);
    EXPECT_EQ(player->t->parent(), parentBefore);
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(player->characterController->enabled());
    // Standing where the platform brought it (the capsule settles onto the platform's top).
    EXPECT_NEAR(Vector3::Distance(player->t->position(), {20, 0.08f, 20}), 0, 0.1f);

    // The next load of the scene: the platform is already up and the player walks.
    Fresh();
    game::IntroElevator::alreadyPlayedAnimation = true;
    MakePlayer({0, 0.05f, 0});
    game::IntroElevator* again = Elevator();
    Frame();
    EXPECT_NEAR(again->platformT->localPosition().y, -0.1f, 1e-5f);
    EXPECT_NE(player->t->parent(), again->platformT.Get());
    EXPECT_TRUE(player->enabled());
}

}  // namespace
}  // namespace attractionstest
