// Decorative behaviours: sprite loop timing and restart, following along x, crossed
// sprites that face the player, upright billboards, spinning and bobbing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/frame/bob_up_and_down.h"
#include "game/frame/fake3d_element.h"
#include "game/frame/rotator.h"
#include "game/frame/stay_close_in_x.h"
#include "game/frame/world_sprite_loop.h"
#include "game/frame/y_axis_billboard.h"
#include "game/frame/player_body.h"

using namespace engine;

namespace {

class DecorativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Random::InitState(3);
        eng = std::make_unique<Engine>();
        clock = &Time::UseClock<ManualClock>();
    }
    void TearDown() override {
        eng.reset();
        World::Reset();
    }
    void Frame(double dt) {
        clock->Advance(dt);
        eng->RunFrame();
    }
    // Each call returns a separate sprite, so tests can tell animation frames apart by pointer.
    static std::shared_ptr<Sprite> MakeSprite() { return Sprite::Create(Texture2D::Create(2, 2), 100); }
    // A stand-in player: only its body transform matters here.
    Transform* FakePlayer(Vector3 pos) {
        GameObject* go = GameObject::Create("Player");
        go->transform()->SetPosition(pos);
        game::PlayerBody::Track(go->transform());
        return go->transform();
    }
    std::unique_ptr<Engine> eng;
    ManualClock* clock = nullptr;
};

}  // namespace

TEST_F(DecorativeTest, SpriteLoopHoldsEachFrameForItsTimeAndRestartsWhenEnabled) {
    GameObject* go = GameObject::Create("Loop");
    auto* sr = go->AddComponent<SpriteRenderer>();
    // Kept inactive until renderer, sprites and rate are set, so that the loop starts with
    // everything in place.
    go->SetActive(false);
    auto* loop = go->AddComponent<game::WorldSpriteLoop>();
    loop->mainRenderers.emplace_back(sr);
    for (int i = 0; i < 3; ++i) loop->sprites.push_back(MakeSprite());
    loop->frameRate = 10;
    go->SetActive(true);

    // Frames of 0.03 s: each sprite stays ceil(0.1 / 0.03) = 4 frames.
    std::vector<int> shown;
    for (int f = 0; f < 40; ++f) {
        Frame(0.03);
        // Stays at -1 while the renderer shows none of the loop's sprites, as during the delay at
        // the start.
        int idx = -1;
        for (int i = 0; i < 3; ++i)
            if (sr->sprite == loop->sprites[i]) idx = i;
        shown.push_back(idx);
    }
    int firstShown = 0;
    while (shown[firstShown] == -1) ++firstShown;
    EXPECT_GE(firstShown, 3) << "three frames and a random delay first";
    EXPECT_EQ(shown[firstShown], 0);
    int run = 0;
    std::vector<int> runs;
    for (size_t f = firstShown; f < shown.size(); ++f) {
        ++run;
        // A run ends where the sprite changes or where the recording stops.
        if (f + 1 == shown.size() || shown[f + 1] != shown[f]) {
            runs.push_back(run);
            // At a change the next sprite must be the following one, wrapping from 2 to 0. On the
            // last recorded frame the value is compared with itself, which keeps the index in
            // range.
            EXPECT_EQ(shown[f + 1 < shown.size() ? f + 1 : f], f + 1 < shown.size() ? (shown[f] + 1) % 3 : shown[f]);
            run = 0;
        }
    }
    // Leaves out the last run, which the end of the recording may have cut short.
    for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 4);

    // Re-enabling starts over at frame 0 after the stagger.
    go->SetActive(false);
    // Cleared so that the first sprite seen afterwards must come from the restarted loop, not from
    // before the pause.
    sr->sprite = nullptr;
    go->SetActive(true);
    for (int f = 0; f < 3; ++f) {
        Frame(0.03);
        EXPECT_EQ(sr->sprite, nullptr);
    }
    // The random delay may add frames after the first three, so this waits up to five more and
    // stops at the first sprite.
    for (int f = 0; f < 5 && !sr->sprite; ++f) Frame(0.03);
    EXPECT_EQ(sr->sprite, loop->sprites[0]);
}

TEST_F(DecorativeTest, SpriteLoopWithoutSpritesDoesNothing) {
    GameObject* go = GameObject::Create("Empty");
    auto* loop = go->AddComponent<game::WorldSpriteLoop>();
    Frame(0.02);
    EXPECT_FALSE(loop->animateRoutine.IsRunning());
}

TEST_F(DecorativeTest, StayCloseInXDragsTheFollowerAlong) {
    struct Case {
        float target, follower, expected;
    };
    // With a maximum distance of 2, a target at 5 pulls the follower to 5 - 2 = 3, and one at -5
    // to -3. At 1.5 it is within reach, and at exactly 2 it is on the limit; in both cases the
    // follower stays put.
    const Case cases[] = {{5, 0, 3}, {-5, 0, -3}, {1.5f, 0, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        GameObject* target = GameObject::Create("Target");
        target->transform()->SetPosition({c.target, 1, 2});
        GameObject* go = GameObject::Create("Follower");
        go->transform()->SetPosition({c.follower, 7, 9});
        auto* s = go->AddComponent<game::StayCloseInX>();
        s->target = Ref<Transform>(target->transform());
        s->maxDistance = 2;
        Frame(0.02);
        EXPECT_FLOAT_EQ(go->transform()->position().x, c.expected) << "target at " << c.target;
        // The target sits at other y and z values, so these checks show that only x is followed.
        EXPECT_EQ(go->transform()->position().y, 7);
        EXPECT_EQ(go->transform()->position().z, 9);
        Object::DestroyImmediate(go);
        Object::DestroyImmediate(target);
    }
}

TEST_F(DecorativeTest, Fake3dShowsTheCopyThatFacesThePlayer) {
    GameObject* parent = GameObject::Create("Bust Holder");
    GameObject* go = GameObject::Create("Bust", parent->transform());
    auto* own = go->AddComponent<SpriteRenderer>();
    own->sprite = MakeSprite();
    // The sprite has to be assigned before this line: the copies are built while the component is
    // being added, as the checks below run before any frame.
    auto* fake = go->AddComponent<game::Fake3dElement>();
    ASSERT_TRUE(fake->regularCopy);
    EXPECT_EQ(fake->regularCopy->name, "Bust nonRotated");
    EXPECT_EQ(fake->ninetyDegreeCopy->name, "Bust rotated");
    // The copies are siblings of the original, not its children.
    EXPECT_EQ(fake->regularCopy->transform()->parent(), parent->transform());
    // The original stops drawing, since the copies take its place.
    EXPECT_FALSE(own->enabled());
    EXPECT_EQ(fake->sr1->sortingOrder, 1);
    EXPECT_EQ(fake->sr2->sprite, own->sprite);

    Transform* player = FakePlayer({0, 0, 10});  // straight in front
    Frame(0.02);
    EXPECT_TRUE(fake->regularCopy->activeSelf());
    EXPECT_FALSE(fake->ninetyDegreeCopy->activeSelf());
    // The player is now far to the side and hardly in front (x 10 against z 0.5), so the copy
    // turned by ninety degrees takes over.
    player->SetPosition({10, 0, 0.5f});  // from the side
    Frame(0.02);
    EXPECT_FALSE(fake->regularCopy->activeSelf());
    EXPECT_TRUE(fake->ninetyDegreeCopy->activeSelf());
    // The player is straight in front again, which would bring back the regular copy at close
    // range. That the rotated one stays shows that distance stops the switching.
    player->SetPosition({0, 0, 40});  // far away: the last choice stays
    Frame(0.02);
    EXPECT_TRUE(fake->ninetyDegreeCopy->activeSelf());
}

TEST_F(DecorativeTest, BillboardTurnsAboutTheVerticalOnly) {
    // The player stands 5 along x but 10 up. A sign that faced it fully would tilt upwards;
    // turning about the vertical leaves forward at exactly +x.
    FakePlayer({5, 10, 0});
    GameObject* go = GameObject::Create("Sign");
    go->AddComponent<game::YAxisBillboard>();
    Frame(0.02);
    Vector3 f = go->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-4f);
    EXPECT_NEAR(f.y, 0, 1e-4f);
}

TEST_F(DecorativeTest, RotatorAndBob) {
    GameObject* go = GameObject::Create("Ring");
    auto* r = go->AddComponent<game::Rotator>();
    r->rotation = {0, 90, 0};
    GameObject* gem = GameObject::Create("Gem");
    gem->transform()->SetLocalPosition({1, 2, 3});
    auto* bob = gem->AddComponent<game::BobUpAndDown>();
    // Fifty frames of 0.02 s make one second, so 90 degrees per second turns forward from +z to
    // +x.
    for (int i = 0; i < 50; ++i) Frame(0.02);
    Vector3 f = go->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-3f);  // a quarter turn in a second
    Vector3 p = gem->transform()->localPosition();
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
    // The bob swings by 0.1 around the starting height of 2. It is computed from fixed time, so
    // the expected value must use that clock too, plus the object's own random phase.
    float expected = 2 + 0.1f * std::sin(Time::fixedTime() * Mathf::PI * 0.3f + bob->randomOffset);
    EXPECT_NEAR(p.y, expected, 1e-5f);
    EXPECT_GE(bob->randomOffset, 0);
    EXPECT_LE(bob->randomOffset, 5);
}
