// The spider horse's legs: one step at a time with the next allowed after 70 percent,
// a step that only turns a foot, and hoof prints once painted.
#include <gtest/gtest.h>

#include <vector>

#include "attractions_fixture.h"

namespace attractionstest {
namespace {

using engine::Key;
using engine::Quaternion;
using engine::Vector3;

class SpiderHorseTest : public AttractionsFixture {
protected:
    static std::vector<game::SpiderHorseLeg*> Legs(game::SpiderHorse& h) {
        return {h.frontLeftLeg.Get(), h.frontRightLeg.Get(), h.backLeftLeg.Get(), h.backRightLeg.Get()};
    }
};

TEST_F(SpiderHorseTest, WalkingStepsOneLegAtATimeAndTheNextOnlyAfterSeventyPercent) {
    game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
    Frames(3);
    horse->isRiding = true;
    const float startZ = horse->transform()->position().z;
    Hold(Key::W);
    int steps = 0, lastStart = -1000, shortestGap = 1000;
    std::vector<bool> was(4, false);
    for (int frame = 0; frame < 150; ++frame) {
        Frame();
        auto legs = Legs(*horse);
        ASSERT_LE(horse->LegsAnimatingCount(), 1) << "frame " << frame;
        for (size_t i = 0; i < legs.size(); ++i) {
            if (legs[i]->isAnimating && !was[i]) {
                ++steps;
                if (lastStart >= 0) shortestGap = std::min(shortestGap, frame - lastStart);
                lastStart = frame;
            }
            was[i] = legs[i]->isAnimating;
        }
    }
    Release(Key::W);
    EXPECT_GE(steps, 8);
    // 70 percent of a 0.2 s step is 0.14 s: seven frames of 0.02 s at the least.
    const float release = game::SpiderHorseLeg::STEP_TIME * game::SpiderHorseLeg::STEP_RELEASE;
    EXPECT_GE(shortestGap, static_cast<int>(release / DT));
    // Three units a second of target travel, which the body follows.
    EXPECT_GT(horse->transform()->position().z - startZ, 4.0f);
    for (auto* leg : Legs(*horse)) EXPECT_TRUE(Finite(leg->legEndPosT->position()));
}

TEST_F(SpiderHorseTest, TheLegFurthestBehindItsTargetStepsFirst) {
    game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
    Frames(3);
    const Vector3 back = horse->transform()->forward() * -1.0f;
    // The front right lags least of the two, though it comes first in the legs' order.
    game::SpiderHorseLeg* lagging = horse->backLeftLeg.Get();
    game::SpiderHorseLeg* less = horse->frontRightLeg.Get();
    less->legEndPosT->SetPosition(less->mainT->position() + back * 0.65f);
    lagging->legEndPosT->SetPosition(lagging->mainT->position() + back * 0.9f);
    int laggingStart = -1, lessStart = -1;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        if (lagging->isAnimating && laggingStart < 0) laggingStart = frame;
        if (less->isAnimating && lessStart < 0) lessStart = frame;
    }
    EXPECT_EQ(laggingStart, 0);
    EXPECT_GT(lessStart, laggingStart);  // its turn comes once the first is 70 percent through
}

// Turning snaps every target back to the rest stance first, unless Ctrl (or Meta) was
// held, which keeps the stance the legs have.
TEST_F(SpiderHorseTest, TurningStartsFromTheRestStanceUnlessCtrlIsHeld) {
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "ctrl held" : "no ctrl");
        Fresh();
        game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
        Frames(3);
        horse->isRiding = true;
        if (ctrl) Hold(Key::LeftCtrl);
        game::SpiderHorseLeg* leg = horse->frontLeftLeg.Get();
        leg->mainT->SetPosition(leg->RestPosition() + horse->transform()->right() * 0.5f);
        Hold(Key::D);
        const float fromRest = Vector3::Distance(leg->mainT->position(), leg->RestPosition());
        if (ctrl) EXPECT_NEAR(fromRest, 0.5f, 0.1f);
        else EXPECT_LT(fromRest, 0.1f);
        Release(Key::D);
        if (ctrl) Release(Key::LeftCtrl);
    }
}

TEST_F(SpiderHorseTest, AStepThatOnlyTurnsTheFootKeepsEveryJointInPlace) {
    game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
    Frames(3);
    game::SpiderHorseLeg* leg = horse->frontLeftLeg.Get();
    // The foot stands exactly on its target, turned well past the 45-degree limit.
    leg->mainT->SetPositionAndRotation(leg->RestPosition(), horse->transform()->rotation());
    const Vector3 target = leg->mainT->position();
    leg->legEndPosT->SetPositionAndRotation(target,
                                            Quaternion::AngleAxis(90, Vector3::Forward()) * leg->mainT->rotation());
    Frames(2);
    EXPECT_TRUE(leg->isAnimating || Quaternion::Angle(leg->legEndPosT->rotation(), leg->mainT->rotation()) < 45);
    Frames(20);
    for (auto& joint : leg->leg) EXPECT_TRUE(Finite(joint->position()));
    EXPECT_TRUE(Finite(leg->legEndPosT->position()));
    EXPECT_NEAR(Vector3::Distance(leg->legEndPosT->position(), target), 0.0f, 1e-3f);
    EXPECT_LT(Quaternion::Angle(leg->legEndPosT->rotation(), leg->mainT->rotation()), 1.0f);
}

TEST_F(SpiderHorseTest, HoofPrintsAreLeftOnlyOncePaintedInThePaintColour) {
    struct Print {
        Vector3 pos;
        engine::Color color;
        float scale;
    };
    for (bool painted : {false, true}) {
        SCOPED_TRACE(painted ? "painted" : "unpainted");
        Fresh();
        std::vector<Print> prints;
        game::SpiderHorseLeg::leaveHoofPrint = [&](Vector3 p, Quaternion, engine::Color c, float s) {
            prints.push_back({p, c, s});
        };
        game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
        Frames(3);
        const engine::Color blue{0, 0, 1, 1};
        if (painted) horse->SetPainted(blue);
        // One foot left behind its target: one step.
        game::SpiderHorseLeg* leg = horse->backRightLeg.Get();
        leg->legEndPosT->SetPosition(leg->mainT->position() - horse->transform()->forward() * 0.7f);
        Seconds(0.3f);
        if (!painted) {
            EXPECT_TRUE(prints.empty());
            continue;
        }
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].color, blue);
        EXPECT_FLOAT_EQ(prints[0].scale, game::SpiderHorseLeg::HOOF_PRINT_SCALE);
        EXPECT_NEAR(prints[0].pos.y, game::SpiderHorseLeg::HOOF_PRINT_LIFT, 1e-3f);
    }
}

TEST_F(SpiderHorseTest, TargetsFindAWallAheadAndTheBodyTiltsUpIt) {
    Box({0, 3, 3.2f}, {8, 6, 0.4f}, "Wall");
    game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
    Frames(3);
    horse->isRiding = true;
    Hold(Key::W);
    bool onWall = false;
    float steepest = 0;
    for (int i = 0; i < 100; ++i) {
        Frame();
        engine::Transform* target = horse->frontLeftLeg->mainT.Get();
        // On the wall's face (z = 3), standing out of it along its normal.
        if (std::fabs(target->position().z - 3.0f) < 0.02f && target->position().y > 0.3f &&
            Vector3::Dot(target->up(), Vector3::Back()) > 0.99f)
            onWall = true;
        steepest = std::min(steepest, horse->transform()->up().z);
    }
    Release(Key::W);
    EXPECT_TRUE(onWall);
    // The body turns towards its legs' average up: back from the wall it is climbing.
    EXPECT_LT(steepest, -0.2f);
}

}  // namespace
}  // namespace attractionstest
