// The paint gun: the equip and put-away slides (and a second press mid-slide), the press
// shot and automatic fire while held, the recoil and its drift back under rapid fire, what
// a shot does at a surface, at a shootable object and at nothing, and the colour rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "attractions_fixture.h"

#include "game/frame/easing.h"
#include "game/gallery/painting_canvas.h"
#include "game/player/input_util.h"

using namespace engine;
using game::PaintGun;

namespace {

class PaintGunTest : public attractionstest::AttractionsFixture {
protected:
    void SetUp() override {
        AttractionsFixture::SetUp();
        MakePlayer({0, 0.05f, 0});
        Settle();
        gun = MakeGun();
    }
    Vector2 GunPos() const { return gun->rectT->anchoredPosition; }
    // Takes the gun out and lets the slide finish.
    void Equip() {
        Press(Key::G);
        Frames(60);
        ASSERT_TRUE(gun->PaintGunEquipped());
    }
    PaintGun* gun = nullptr;
};

class Target : public Clonable<Target>, public game::PaintShotReceiver {
public:
    std::vector<Color> shots;
    void OnPaintShot(Color c) override { shots.push_back(c); }
};

class Canvas : public Clonable<Canvas, game::PaintingCanvas> {
public:
    game::PaintingStatus GetPaintingStatus() const override { return game::PaintingStatus::Blank; }
    void SetPaintingStatus(game::PaintingStatus) override {}
};

TEST_F(PaintGunTest, EquipSlidesUpOverOneSecondAndPutAwayHidesTheGunOnlyAtTheEnd) {
    EXPECT_FALSE(gun->gameObject()->activeSelf());
    Hold(Key::G);  // the press: the slide starts this frame
    EXPECT_TRUE(gun->gameObject()->activeSelf());
    Release(Key::G);
    Frames(24);  // 0.5 s after the press
    const float mid = game::Easing::easeInOutSine(0, 1, 0.5f);
    EXPECT_NEAR(GunPos().y, PaintGun::UNEQUIPPED_POS.y + (PaintGun::EQUIPPED_POS.y - PaintGun::UNEQUIPPED_POS.y) * mid,
                1);
    Frames(26);
    EXPECT_NEAR(GunPos().y, PaintGun::EQUIPPED_POS.y, 1e-3f);
    EXPECT_NEAR(GunPos().x, PaintGun::EQUIPPED_POS.x, 1e-3f);

    Press(Key::G);
    EXPECT_FALSE(gun->PaintGunEquipped());
    Frames(40);  // 0.84 s: still sliding down, still shown
    EXPECT_TRUE(gun->gameObject()->activeSelf());
    EXPECT_LT(GunPos().y, PaintGun::EQUIPPED_POS.y);
    Frames(12);
    EXPECT_FALSE(gun->gameObject()->activeSelf());
    EXPECT_NEAR(GunPos().y, PaintGun::UNEQUIPPED_POS.y, 1e-3f);
}

TEST_F(PaintGunTest, ASecondPressMidSlidePutsAwayFromWhereTheGunHadReached) {
    Press(Key::G);
    Frames(10);
    const float reached = GunPos().y;
    ASSERT_GT(reached, PaintGun::UNEQUIPPED_POS.y + 1);
    ASSERT_LT(reached, PaintGun::EQUIPPED_POS.y - 1);
    Hold(Key::G);
    // The slide back starts where the first one stopped, not at the rest position.
    EXPECT_NEAR(GunPos().y, reached, 2);
    Release(Key::G);
    Frames(30);
    EXPECT_TRUE(gun->gameObject()->activeSelf()) << "deactivated before its put-away slide ended";
    EXPECT_LT(GunPos().y, reached);
    Frames(25);
    EXPECT_FALSE(gun->gameObject()->activeSelf());
}

TEST_F(PaintGunTest, HoldingFiresAtThePressThenAutomaticallyFromAQuarterSecond) {
    struct Case {
        double dt;
    };
    for (Case c : {Case{0.02}, Case{1.0 / 60}, Case{0.05}}) {
        SCOPED_TRACE(c.dt);
        WallAt(8);
        Equip();
        std::vector<float> shotTimes;
        auto frame = [&](std::initializer_list<InputEvent> events) {
            const int before = Splats();
            for (const auto& e : events) Input::Queue(e);
            clock->Advance(c.dt);
            eng->RunFrame();
            for (int i = before; i < Splats(); ++i) shotTimes.push_back(Time::time());
        };
        frame({InputEvent::MouseDown(MouseButton::Left)});
        const float pressed = Time::time();
        while (Time::time() - pressed < 1.0f - 1e-4f) frame({});
        frame({InputEvent::MouseUp(MouseButton::Left)});
        const float released = Time::time();
        for (int i = 0; i < 20; ++i) frame({});

        ASSERT_GE(shotTimes.size(), 2u);
        EXPECT_FLOAT_EQ(shotTimes[0], pressed) << "the press itself fires";
        // The press frame counts towards the hold.
        EXPECT_GT(shotTimes[1] - pressed, PaintGun::AUTO_WAIT - c.dt - 1e-4f);
        EXPECT_LE(shotTimes[1] - pressed, PaintGun::AUTO_WAIT + c.dt + 1e-4f);
        for (size_t i = 2; i < shotTimes.size(); ++i) {
            const float gap = shotTimes[i] - shotTimes[i - 1];
            EXPECT_GT(gap, PaintGun::TIME_BETWEEN_SHOTS - 1e-4f);
            EXPECT_LE(gap, PaintGun::TIME_BETWEEN_SHOTS + c.dt + 1e-4f);
        }
        EXPECT_LE(shotTimes.back(), released);
        // One per 0.08 s at best, and never more than one a frame.
        const double interval = std::max(c.dt, static_cast<double>(PaintGun::TIME_BETWEEN_SHOTS));
        const double autoShots = (1.0 - PaintGun::AUTO_WAIT) / (std::ceil(interval / c.dt - 1e-6) * c.dt);
        EXPECT_NEAR(static_cast<double>(shotTimes.size()), 1 + autoShots, 1.5);
        Press(Key::G);
        Frames(60);
        game::SplatManager::ForgetAll();
    }
}

TEST_F(PaintGunTest, RecoilKicksAlongTheShootVectorAndReturnsToRest) {
    Equip();
    gun->Shoot();
    Frames(10);  // KICK_TIME: the kick has ended, the return not yet moved
    const Vector2 kicked = PaintGun::EQUIPPED_POS + PaintGun::SHOOT_VECTOR;
    EXPECT_NEAR((GunPos() - kicked).Magnitude(), 0, 1.0f) << GunPos().x << ", " << GunPos().y;
    Frames(20);
    EXPECT_NEAR((GunPos() - PaintGun::EQUIPPED_POS).Magnitude(), 0, 1e-3f);
    EXPECT_NEAR(PaintGun::SHOOT_VECTOR.Magnitude(), PaintGun::SHOOT_MAGNITUDE, 0.01f);
}

TEST_F(PaintGunTest, RapidFireDriftsBackTowardsRestInsteadOfWalkingOff) {
    Equip();
    // Each kick moves a fifth of the way back to rest, so the image settles within five
    // kicks of the rest position however long the fire lasts.
    const float bound = 5 * PaintGun::SHOOT_MAGNITUDE + 1;
    float farthest = 0;
    for (int i = 0; i < 120; ++i) {
        gun->Shoot();
        Frame();
        farthest = std::max(farthest, (GunPos() - PaintGun::EQUIPPED_POS).Magnitude());
    }
    EXPECT_LE(farthest, bound);
    EXPECT_GT(farthest, 2 * PaintGun::SHOOT_MAGNITUDE) << "rapid fire should pile the kicks up";
    Frames(40);
    EXPECT_NEAR((GunPos() - PaintGun::EQUIPPED_POS).Magnitude(), 0, 1e-3f);
}

TEST_F(PaintGunTest, AShotSplatsASurfaceLetsAShootableReactAndDoesNothingWithNothingInReach) {
    Equip();
    // Nothing within reach: the floor is below and the first wall 60 units away.
    WallAt(60);
    gun->Shoot();
    EXPECT_EQ(Splats(), 0);

    GameObject* wall = WallAt(10);
    gun->Shoot();
    ASSERT_EQ(Splats(), 1);
    EXPECT_FLOAT_EQ(game::SplatManager::Entry(0).scale, PaintGun::SHOT_SPLAT_SCALE);
    EXPECT_NEAR(game::SplatManager::Entry(0).position.z, 10 - 0.1f - game::SplatManager::SURFACE_OFFSET, 1e-3f);

    GameObject* shootable = Box({0, 1.8f, 5}, {2, 2, 0.2f}, "Target");
    shootable->tag = "Shootable";
    auto* target = shootable->AddComponent<Target>();
    gun->SetColor(Color(0, 0, 1, 1));
    gun->Shoot();
    EXPECT_EQ(Splats(), 1) << "a shootable object takes no splat";
    ASSERT_EQ(target->shots.size(), 1u);
    EXPECT_EQ(target->shots[0], Color(0, 0, 1, 1));

    Object::DestroyImmediate(target);
    gun->Shoot();
    EXPECT_EQ(Splats(), 1) << "a shootable without a reaction absorbs the shot";
    (void)wall;
}

TEST_F(PaintGunTest, APickedColourHoldsUntilTheGunIsTakenOutAgain) {
    WallAt(10);
    Equip();
    ASSERT_NE(gun->keyboardSelector(), nullptr);
    EXPECT_FALSE(gun->singleColorMode);
    const Color picked(0.2f, 0.7f, 0.3f, 1);
    gun->keyboardSelector()->onSelect(picked);
    for (int i = 0; i < 5; ++i) gun->Shoot();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game::SplatManager::Entry(i).color, picked);
    Press(Key::G);
    Frames(60);
    Equip();
    EXPECT_FALSE(gun->singleColorMode) << "every equip goes back to random brush colours";
    const std::vector<Color> brushes = player->BrushColors();
    gun->Shoot();
    ASSERT_FALSE(brushes.empty());
    EXPECT_NE(std::find(brushes.begin(), brushes.end(), game::SplatManager::Entry(5).color), brushes.end());
}

TEST_F(PaintGunTest, OpeningACanvasPutsTheGunAwayFirst) {
    Equip();
    GameObject* go = GameObject::Create("Canvas");
    auto* canvas = go->AddComponent<Canvas>();
    bool opened = false;
    game::Player::RegisterInteraction("test canvas", game::Player::ORDER_CANVAS, [&](game::Player&, auto& io) {
        opened = dynamic_cast<Canvas*>(&io) != nullptr;
        return opened;
    });
    player->InteractWithObject(canvas);
    game::Player::UnregisterInteraction("test canvas");
    EXPECT_TRUE(opened) << "the canvas still opens";
    EXPECT_FALSE(gun->PaintGunEquipped());
    Frames(55);
    EXPECT_FALSE(gun->gameObject()->activeSelf());
}

}  // namespace
