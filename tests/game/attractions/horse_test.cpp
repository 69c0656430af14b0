// Mounting and dismounting glides, the dismount side test, and the normal horse's
// running and jumping.
#include <gtest/gtest.h>

#include "attractions_fixture.h"

namespace attractionstest {
namespace {

using engine::Key;
using engine::Vector3;

class HorseTest : public AttractionsFixture {
protected:
    // A player standing beside a horse at the origin (facing +z), mounted and settled.
    game::NormalHorse* Mounted() {
        MakePlayer({-2.5f, 0.05f, 0});
        Settle();
        game::NormalHorse* horse = MakeNormalHorse({0, 0.1f, 0});
        Frames(5);
        player->InteractWithObject(horse);
        Seconds(game::Horse::MOUNT_TIME);
        return horse;
    }
    static engine::GameObject* Wall(float x) { return Box({x, 1.5f, 0}, {0.5f, 3, 6}, "Wall"); }
};

TEST_F(HorseTest, MountGlidesTheRiderOntoTheSaddleInOneSecondAndOnlyThenRides) {
    MakePlayer({-2.5f, 0.05f, 0});
    Settle();
    game::NormalHorse* horse = MakeNormalHorse({0, 0.1f, 0});
    Frames(5);
    fpc->SetCrouchLevel(1);
    player->InteractWithObject(horse);
    EXPECT_TRUE(horse->isAnimating);
    EXPECT_EQ(player->currentHorse.Get(), horse);

    Frames(20);  // under half way: still gliding; Interact now is not a dismount
    Press(Key::E);
    EXPECT_FALSE(horse->isRiding);
    EXPECT_GT(player->t->localPosition().Magnitude(), 0.1f);
    EXPECT_GT(fpc->CrouchLevel(), 0.0f);

    Seconds(0.6f);
    EXPECT_TRUE(horse->isRiding);
    EXPECT_FALSE(horse->isAnimating);
    EXPECT_EQ(player->t->parent(), horse->ridingPosT.Get());
    EXPECT_NEAR(player->t->localPosition().Magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(engine::Quaternion::Angle(player->t->localRotation(), engine::Quaternion::Identity()), 0.0f, 0.5f);
    EXPECT_NEAR(fpc->CrouchLevel(), 0.0f, 1e-5f);
    EXPECT_FALSE(horse->Interactable());
}

// Where the rider lands for walls on either side: the right when it is free, else the
// left; and with both sides tight, never inside a wall.
TEST_F(HorseTest, DismountGoesToASideWithRoomAndNeverIntoAWall) {
    struct Case {
        const char* name;
        bool wallRight, wallLeft;
        float expectX;  // along the horse's right axis (world x here)
        float expectYaw;
    };
    const Case cases[] = {
        {"both free", false, false, 1.6f, -70},
        {"right blocked", true, false, -1.6f, 70},
        {"both blocked", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Walls 1.5 from the horse's middle, their faces at 1.5 (they are 0.5 thick).
        if (c.wallRight) Wall(1.75f);
        if (c.wallLeft) Wall(-1.75f);
        game::NormalHorse* horse = Mounted();
        ASSERT_TRUE(horse->isRiding);
        Press(Key::E);
        EXPECT_TRUE(horse->isAnimating);
        // Sampled through the glide: the capsule, back on at the end, would push a body
        // out of a wall and hide where the glide took it.
        float widest = 0;
        for (int i = 0; i < 60 && horse->isAnimating; ++i) {
            widest = std::max(widest, std::fabs(player->t->position().x));
            Frame();
        }
        EXPECT_FALSE(horse->isAnimating);
        EXPECT_EQ(player->currentHorse.Get(), nullptr);
        EXPECT_EQ(player->t->parent(), nullptr);
        const float x = player->t->position().x;
        if (c.wallRight && c.wallLeft) {
            // The body's middle stays at least a capsule's radius inside the free gap.
            EXPECT_LE(widest, 1.5f - game::Horse::RIDER_CLEARANCE + 1e-3f);
        } else {
            EXPECT_NEAR(x, c.expectX, 1e-3f);
            float yaw = Yaw(*player->t);
            EXPECT_NEAR(yaw, c.expectYaw, 0.5f);
        }
        EXPECT_LE(player->t->position().y, horse->ridingPosT->position().y + 1e-4f);
    }
}

TEST_F(HorseTest, NormalHorseJumpsAndRunsOnlyOnTheGround) {
    struct Case {
        const char* name;
        float height;
        bool expectJump;
    };
    const Case cases[] = {{"on the ground", 0.1f, true}, {"in the air", 6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        game::NormalHorse* horse = MakeNormalHorse({0, c.height, 0});
        horse->isRiding = true;  // ridden without a rider's glide
        horse->mainAnimator->SetBool(game::NormalHorse::IS_RUNNING, true);
        Frames(2);
        Hold(Key::W);
        Frame();
        EXPECT_EQ(horse->mainAnimator->GetBool(game::NormalHorse::IS_RUNNING), c.expectJump);
        Frame({engine::InputEvent::KeyDown(Key::Space)});
        Frame();
        EXPECT_EQ(horse->mainRigidbody->velocity().y > 2.0f, c.expectJump);
    }
}

TEST_F(HorseTest, PaintRecoloursTheHorseAndIsItsColourFromThenOn) {
    game::NormalHorse* horse = MakeNormalHorse({0, 0.1f, 0});
    auto* part = engine::GameObject::Create("Part", horse->transform());
    part->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Cube();
    auto* renderer = part->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Material::Create("Custom/SimpleOutline"));
    horse->mainRenderers.emplace_back(renderer);
    const engine::Color red{1, 0, 0, 1};
    horse->SetPainted(red);
    EXPECT_TRUE(horse->hasSetColor);
    EXPECT_EQ(renderer->sharedMaterial()->color(), red);
    EXPECT_EQ(horse->GetColor(), red);
}

}  // namespace
}  // namespace attractionstest
