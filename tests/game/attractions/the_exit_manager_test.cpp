// The exit room: the light grid and its dome, the beat clock against the audio clock,
// and the shared colour and scale material caches.
#include <gtest/gtest.h>

#include <cmath>

#include "attractions_fixture.h"
#include "engine/core/audio_clock.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/attractions/club_light.h"
#include "game/attractions/super_cube_manager.h"
#include "game/attractions/the_exit_manager.h"
#include "game/player/player_services.h"

namespace attractionstest {
namespace {

using engine::Vector3;

// The room tests build an inactive room with its corners and light count, activate it, and read
// the spawned lights after a frame. The beat test also replaces the audio clock and counts colour
// requests, while the material tests work on single lights and blocks without a room. Objects are
// wired while inactive so that their components find every field set when they wake.
class ExitRoomTest : public AttractionsFixture {
protected:
    void TearDown() override {
        // The beat test's provider reads a local variable by reference, so it has to be dropped
        // before the base teardown, when that local is already gone.
        engine::AudioClock::SetProvider({});
        AttractionsFixture::TearDown();
    }

    static game::ClubLight* LightTemplate() {
        auto* go = engine::GameObject::Create("Light");
        // The template stays inactive; the material test below calls SetColor on such lights
        // without ever activating them.
        go->SetActive(false);
        go->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Cube();
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(engine::Material::Create("Custom/SimpleOutline"));
        auto* light = go->AddComponent<game::ClubLight>();
        light->mainRenderer = engine::Ref<engine::Renderer>(r);
        return light;
    }

    // An exit room whose grid runs from `low` to `high`, not yet started.
    game::TheExitManager* Room(int lightCount, Vector3 low, Vector3 high) {
        auto* go = engine::GameObject::Create("Exit Room");
        go->SetActive(false);
        auto* container = engine::GameObject::Create("Lights", go->transform())->transform();
        auto corner = [&](Vector3 p) {
            // The corners are children of the container and placed in its local space, which lets
            // the tests compare low and high with the lights' local positions.
            auto* t = engine::GameObject::Create("Corner", container)->transform();
            t->SetLocalPosition(p);
            return engine::Ref<engine::Transform>(t);
        };
        auto* exit = go->AddComponent<game::TheExitManager>();
        exit->lightTemplate = engine::Ref<game::ClubLight>(LightTemplate());
        exit->lightContainer = engine::Ref<engine::Transform>(container);
        exit->spawnLowT = corner(low);
        exit->spawnHighT = corner(high);
        exit->lightCount = lightCount;
        go->SetActive(true);
        return exit;
    }
};

TEST_F(ExitRoomTest, LightsFillARowGridThatClampsTheLastRowToTheFarEdge) {
    struct Case {
        int count, perRow;
    };
    // The expected row length is the square root of the count rounded down: 10 gives 3.16 and so
    // 3, 2 gives 1.41 and so 1, and 12 gives 3.46 and so 3.
    for (Case c : {Case{10, 3}, Case{16, 4}, Case{2, 1}, Case{6, 2}, Case{12, 3}}) {
        SCOPED_TRACE(c.count);
        Fresh();
        game::TheExitManager* exit = Room(c.count, {0, 0, 0}, {3, 2, 3});
        Frame();
        EXPECT_EQ(exit->PerRow(), c.perRow);
        ASSERT_EQ(exit->lights.size(), static_cast<size_t>(c.count));
    }
    // Ten lights, three a row: light 9 opens a fourth row, which lies on the far edge.
    Fresh();
    game::TheExitManager* exit = Room(10, {0, 0, 0}, {3, 2, 3});
    Frame();
    // Index 9 with three a row is row 3, column 0. Rows advance along z by 3 / 3 = 1, which puts
    // row 3 at z = 3, the high corner.
    const Vector3 ninth = exit->lights[9]->transform()->localPosition();
    EXPECT_FLOAT_EQ(ninth.x, 0);
    EXPECT_FLOAT_EQ(ninth.z, 3);
    // Index 4 is row 1, column 1, one step of 1 along both axes.
    const Vector3 fifth = exit->lights[4]->transform()->localPosition();
    EXPECT_FLOAT_EQ(fifth.x, 1);
    EXPECT_FLOAT_EQ(fifth.z, 1);
}

TEST_F(ExitRoomTest, LightsHangHighInTheMiddleAndFallToTheRim) {
    // Sixteen lights make four a row with a step of 8 / 4 = 2, so x and z take the values -4, -2,
    // 0 and 2. One light hangs exactly at the centre, and the one at (-4, -4) is 5.66 away, the
    // only one beyond the 5.5 used for the rim.
    game::TheExitManager* exit = Room(16, {-4, 1, -4}, {4, 5, 4});
    Frame();
    // Both start outside the height range of 1 to 5, so the final checks fail if no light falls
    // into the centre or rim band.
    float nearCentreY = 0, rimY = 10;
    for (auto& light : exit->lights) {
        const Vector3 p = light->transform()->localPosition();
        EXPECT_GE(p.y, 1 - 1e-4f);
        EXPECT_LE(p.y, 5 + 1e-4f);
        const float fromCentre = std::hypot(p.x, p.z);
        if (fromCentre < 1e-4f) nearCentreY = std::max(nearCentreY, p.y);
        if (fromCentre > 5.5f) rimY = std::min(rimY, p.y);
        // Pitched 80 to 110 degrees: pointing within 20 degrees of straight down.
        const Vector3 facing = light->transform()->localRotation() * Vector3::Forward();
        EXPECT_LE(engine::Vector3::Angle(facing, Vector3::Down()), 20 + 0.5f);
    }
    EXPECT_NEAR(nearCentreY, 5, 1e-4f);
    EXPECT_NEAR(rimY, 1, 1e-4f);

    // Both corners over one point: no reach, every light at the high corner's height.
    Fresh();
    exit = Room(9, {1, 0, 1}, {1, 4, 1});
    Frame();
    // With zero reach, a ratio of distance to reach would be zero over zero; a NaN height would
    // fail this comparison too.
    for (auto& light : exit->lights) EXPECT_FLOAT_EQ(light->transform()->localPosition().y, 4);
}

// The audio plays a little faster than the frames say (as a real device's clock does
// against the system clock): over three minutes the beats must still follow the audio.
TEST_F(ExitRoomTest, BeatsFollowTheAudioClockTheTrackWasScheduledOn) {
    // Starting at 10 keeps the audio time distinct from the time since the test began.
    double audioNow = 10;
    engine::AudioClock::SetProvider([&audioNow] { return audioNow; });
    MakePlayer({0, 0.05f, 0});
    int changes = 0;
    // A request for the brush colours stands for one colour change, so the counter must rise by
    // one for each beat.
    game::PlayerServices::Of(*eng).brushColorsSource = [&changes] {
        ++changes;
        return std::vector<engine::Color>(6, engine::Color{1, 0, 0, 1});
    };
    game::TheExitManager* exit = Room(4, {0, 0, 0}, {1, 1, 1});
    // One percent over 180 seconds is 1.8 seconds, the amount by which a beat counted in frame
    // time would lag behind the audio.
    constexpr double AUDIO_RATE = 1.01;
    auto frame = [&] {
        audioNow += DT * AUDIO_RATE;
        Frame();
    };
    while (exit->musicStartDspTime() < 0) frame();
    // The start time is negative until the music is scheduled; colour requests made up to then are
    // not beats.
    changes = 0;
    const double start = exit->musicStartDspTime();
    const double beat = game::TheExitManager::CHANGE_TIME;
    // The first change comes one beat after the music starts.
    while (audioNow < start + beat - DT) frame();
    EXPECT_EQ(changes, 0);
    // The loop stops no more than one DT short of the beat and a frame adds 1.01 DT, so the first
    // of these frames reaches it and the second gives the room a frame to respond.
    frame();
    frame();
    EXPECT_EQ(changes, 1);
    for (int i = 0; i < static_cast<int>(180 / DT); ++i) frame();
    const long expected = static_cast<long>(std::floor((audioNow - start) / beat));
    // The last beat may fall on either side of the final frame, hence the tolerance of one change.
    EXPECT_NEAR(changes, expected, 1);
    // Less than a whole beat may be left over, so no missed beats are piling up.
    EXPECT_LT(exit->timeSinceLastChange, beat);
}

TEST_F(ExitRoomTest, LightsOfOneColourShareOneMaterial) {
    // Each template gets a material of its own, so the equality below can only come from SetColor
    // replacing both with a shared one.
    game::ClubLight* a = LightTemplate();
    game::ClubLight* b = LightTemplate();
    const engine::Color pink{1, 0.4f, 0.7f, 1}, teal{0, 0.6f, 0.6f, 1};
    a->SetColor(pink);
    b->SetColor(pink);
    EXPECT_EQ(a->mainRenderer->sharedMaterial(), b->mainRenderer->sharedMaterial());
    EXPECT_EQ(a->mainRenderer->sharedMaterial()->color(), pink);
    // Recolouring must move b to another material. Changing the shared one in place would turn a
    // teal as well.
    b->SetColor(teal);
    EXPECT_NE(a->mainRenderer->sharedMaterial(), b->mainRenderer->sharedMaterial());
    EXPECT_EQ(b->mainRenderer->sharedMaterial()->color(), teal);
}

TEST_F(ExitRoomTest, BlocksOfOneSizeShareOneMaterialMadeForThatSize) {
    // The cache is filled before the first lookup, so the common size is found there and the base
    // passed to GetMatForScale is not used for it.
    game::SuperCubeManager::CacheCommonScales();
    auto base = engine::Material::Create("Custom/SimpleOutline");
    const engine::Vector4 common = game::SuperCubeManager::COMMON_SCALES[2];
    auto commonMat = game::SuperCubeManager::GetMatForScale(common, *base);
    // Made ahead from the light grey base, not from the caller's material.
    EXPECT_NEAR(commonMat->color().r, game::SuperCubeManager::PAPER_GREY, 1e-5f);

    auto block = [&](Vector3 scale) {
        auto* go = engine::GameObject::Create("Block");
        go->SetActive(false);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Cube();
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(base);
        go->AddComponent<game::SuperCubeManager>();
        // Activation alone must swap the material, since the checks below run no frame. The scale
        // and base material therefore have to be set before this.
        go->SetActive(true);
        return r;
    };
    // The first block of this size makes the material and the second must find it again.
    const Vector3 odd{3.3f, 0.7f, 9.1f};
    auto* first = block(odd);
    auto* second = block(odd);
    EXPECT_NE(first->sharedMaterial(), base);
    EXPECT_EQ(first->sharedMaterial(), second->sharedMaterial());
    EXPECT_EQ(first->sharedMaterial()->GetVector("_WorldScale"), engine::Vector4(odd, 1));
    EXPECT_EQ(block({5, 4, 5})->sharedMaterial(), commonMat);
}

}  // namespace
}  // namespace attractionstest
