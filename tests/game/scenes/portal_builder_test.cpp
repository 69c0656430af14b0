// The portal objects as the scenes build them: every kind wired with four spinning rings
// and a backdrop, titled for where it leads, and usable by a walking player who faces
// into the doorway (and not from behind it). The ring mesh is checked for its shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/text_label.h"
#include "game/frame/game_shaders.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/scenes/portal_builder.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"

namespace {

using namespace engine;
using namespace game;

// Builds portals through the builder functions and checks them as a player would meet them: their
// wiring, titles, place in the world and whether they can be targeted. Step moves a manual clock
// by 0.02 seconds per frame, and several checks follow a Step because they concern a running
// portal. Tests that build portals in a loop destroy each one before the next, so that they never
// overlap. The last test needs no engine and examines the ring mesh on its own, using its vertex
// order and angles.
class PortalBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        PlayerPrefs::UseInMemory();
        eng = std::make_unique<Engine>();
        clock = &Time::UseClock<ManualClock>();
        eng->AddSystem<PhysicsSystem>();
        InputUtil::ResetAll();
        AudioManager::RegisterTemplate();
        RegisterGameShaders();
        Localizer::Reset();
    }
    void TearDown() override {
        eng.reset();
        World::Reset();
        InputUtil::ResetAll();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(0.02);
            eng->RunFrame();
        }
    }
    static Scene Here() { return SceneManager::GetActiveScene(); }
    // The text of the plate called `name` under `portal`.
    static std::string PlateText(Portal& portal, const char* name) {
        // Looks at direct children only and takes the first one with the right name that holds a
        // label, even if that label is inactive.
        for (Transform* child : portal.transform()->Children()) {
            if (child->gameObject()->name != name) continue;
            if (auto* label = child->gameObject()->GetComponentInChildren<TextLabel>(true)) return label->text();
        }
        // A readable marker instead of an empty string, so a missing plate fails the comparison
        // and the message names the plate.
        return "<no plate " + std::string(name) + ">";
    }

    std::unique_ptr<Engine> eng;
    ManualClock* clock = nullptr;
};

TEST_F(PortalBuilderTest, EveryKindIsWiredAndTitledForWhereItLeads) {
    const PortalPose pose{{0, 0, 4}, Quaternion{}};
    struct Case {
        const char* kind;
        std::function<Portal*()> build;
        const char* plate;
        std::string title;
    };
    // The expected titles are looked up while this list is built, but the portals are made later,
    // when a case calls its function. The past theme contains markup on purpose: the label must
    // hold it unchanged.
    const std::vector<Case> cases{
        {"to top rated", [&] { return BuildSceneChangePortal(Here(), pose, Scenes::TOP_RATED_SCENE); }, "Title",
         Localizer::GetText("top_rated")},
        {"to main", [&] { return BuildSceneChangePortal(Here(), pose, Scenes::MAIN_SCENE); }, "Title",
         Localizer::GetText("main_gallery")},
        {"top rated", [&] { return BuildTopRatedPortal(Here(), pose, TopRatedTimePeriod::Month); }, "Title",
         Localizer::GetText("this_month")},
        {"return", [&] { return BuildTopRatedReturnPortal(Here(), pose); }, "Title",
         Localizer::GetText("main_gallery")},
        {"weekly", [&] { return BuildWeeklyThemePortal(Here(), pose); }, "Title",
         Localizer::GetText("gallery_of_the_week")},
        {"past", [&] { return BuildPastThemePortal(Here(), pose, "Lighthouses <b>2024</b>"); }, "Theme",
         "Lighthouses <b>2024</b>"},
        {"community", [&] { return BuildLinkPortal(Here(), pose, ExternalLink::Discord); }, "Title",
         Localizer::GetText("join_discord")},
        {"partner", [&] { return BuildLinkPortal(Here(), pose, ExternalLink::Duskhold); }, "Title",
         Localizer::GetText("play_partner_game")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Portal* portal = c.build();
        ASSERT_NE(portal, nullptr);
        EXPECT_TRUE(portal->gameObject()->activeSelf());
        // The plate and the expectation come from the same lookup, so two empty texts would match;
        // this check rules that out.
        EXPECT_FALSE(c.title.empty()) << "every title has a localised text";
        EXPECT_EQ(PlateText(*portal, c.plate), c.title);
        // The counts are asserted before the loop because it indexes both lists with the same
        // number.
        ASSERT_EQ(portal->portalRenderers.size(), static_cast<size_t>(PortalLook::RING_COUNT));
        ASSERT_EQ(portal->portalRotators.size(), portal->portalRenderers.size());
        for (size_t i = 0; i < portal->portalRenderers.size(); ++i) {
            ASSERT_TRUE(portal->portalRenderers[i]);
            EXPECT_EQ(portal->portalRotators[i]->gameObject(), portal->portalRenderers[i]->gameObject())
                << "each ring spins itself";
        }
        ASSERT_TRUE(portal->bgRenderer);
        Step();
        // Lower queues are drawn first. With four rings the backdrop sits four below the top
        // ring's queue, which leaves the values above it for the rings.
        EXPECT_EQ(portal->bgRenderer->sharedMaterial()->renderQueue(), Portal::TOP_RING_QUEUE - PortalLook::RING_COUNT);
        EXPECT_NE(portal->portalRotators[0]->rotation.z, 0.0f) << "the rings turn once the portal runs";
        // The cast gives null for the other kinds, so the theme plate is checked for the weekly
        // portal alone.
        if (auto* weekly = dynamic_cast<WeeklyThemePortal*>(portal)) {
            ASSERT_TRUE(weekly->themeDisplay);
            EXPECT_FALSE(weekly->themeDisplay->activeSelf()) << "no theme list yet: the theme plate waits";
        }
        Object::DestroyImmediate(portal->gameObject());
    }
}

TEST_F(PortalBuilderTest, ThePlayerTargetsAPortalOnlyLookingIntoIt) {
    Player* player = PlayerBuilder::Build(Here(), PlayerBuildOptions{});  // at the origin, looking along +z
    struct Case {
        const char* name;
        Quaternion rotation;
        bool targeted;
    };
    // Both cases put the portal three units ahead of the player. Only its rotation differs, so
    // distance cannot explain a different result.
    for (const Case& c : {Case{"into the doorway", Quaternion{}, true},
                          Case{"from behind", Quaternion::AngleAxis(180, Vector3::Up()), false}}) {
        SCOPED_TRACE(c.name);
        Portal* portal = BuildSceneChangePortal(Here(), PortalPose{{0, 0, 3}, c.rotation}, Scenes::TOP_RATED_SCENE);
        Step(2);
        InteractableObject* target = player->playerInteraction->GetNearestInteractableObject();
        // Compares with this portal and not with null, so the second case rejects this portal
        // without claiming that nothing else is in reach.
        EXPECT_EQ(target == portal, c.targeted);
        if (c.targeted) {
            EXPECT_EQ(portal->InteractVerb(), Localizer::GetText("enter"));
        }
        Object::DestroyImmediate(portal->gameObject());
        // Runs a frame without a portal, so the player's targeting can let go of the destroyed one
        // before the next is built.
        Step();
    }
}

TEST_F(PortalBuilderTest, PortalsUnderAParentStandWhereTheParentSays) {
    GameObject* corridor = GameObject::Create("Corridor", Here());
    corridor->transform()->SetPosition({10, 0, 0});
    Portal* portal = BuildPastThemePortal(Here(), PortalPose{{0, 0, 2}, Quaternion{}, corridor->transform()}, "Old");
    EXPECT_EQ(portal->transform()->parent(), corridor->transform());
    // The pose is read in the parent's space: (0, 0, 2) under a corridor at (10, 0, 0) comes out
    // at (10, 0, 2) in the world.
    EXPECT_NEAR(portal->transform()->position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(portal->transform()->position().z, 2.0f, 1e-5f);
    EXPECT_EQ(static_cast<PastThemePortal*>(portal)->theme, "Old");
}

TEST_F(PortalBuilderTest, AClonedPortalDrivesItsOwnRingsAndPlate) {
    // The corridors of past themes hang clones of one portal, each set up for its theme.
    PastThemePortal* original = BuildPastThemePortal(Here(), PortalPose{{0, 0, 2}, Quaternion{}}, "Old");
    // Cloning must redirect the references inside the portal to the copied children. A reference
    // still pointing at the original would make the clone spin or retitle the wrong portal.
    PastThemePortal* clone = Object::Instantiate(*original);
    ASSERT_NE(clone, nullptr);
    const Transform& root = *clone->transform();
    ASSERT_EQ(clone->portalRenderers.size(), original->portalRenderers.size());
    for (size_t i = 0; i < clone->portalRenderers.size(); ++i) {
        // Being under the clone's root is the proof that a reference was redirected, since the
        // original's rings are not below it.
        EXPECT_TRUE(clone->portalRenderers[i]->transform()->IsChildOf(root)) << i;
        EXPECT_TRUE(clone->portalRotators[i]->transform()->IsChildOf(root)) << i;
    }
    EXPECT_TRUE(clone->bgRenderer->transform()->IsChildOf(root));
    ASSERT_TRUE(clone->themeText);
    EXPECT_TRUE(clone->themeText->transform()->IsChildOf(root));
    EXPECT_TRUE(clone->themeDisplay->transform()->IsChildOf(root));
    clone->Setup("Newer");
    EXPECT_EQ(clone->themeText->text(), "Newer");
    // Also checks the portal that was not touched: a shared label would read Newer in both.
    EXPECT_EQ(original->themeText->text(), "Old");
    Step();
    EXPECT_EQ(clone->portalRenderers[0]->sharedMaterial()->renderQueue(), Portal::TOP_RING_QUEUE);
    // Materials must differ per portal as well, or a change made for one portal's ring would show
    // on the other's.
    EXPECT_NE(clone->portalRenderers[0]->sharedMaterial(), original->portalRenderers[0]->sharedMaterial());
}

TEST(SwirlRingMesh, ArcsLieBetweenTheRadiiAndFadeFromTailToHead) {
    const float inner = 0.8f, outer = 1.0f;
    // Three arcs share the circle, 120 degrees each. A fill of 0.75 makes an arc of 90 degrees
    // followed by a gap of 30.
    auto mesh = SwirlRingMesh(inner, outer, 3, 0.75f);
    ASSERT_GT(mesh->vertexCount(), 0);
    ASSERT_EQ(mesh->colors().size(), mesh->vertices().size());
    // Triangles are a flat list of vertex indices, three to a triangle.
    EXPECT_EQ(mesh->triangles().size() % 3, 0u);
    for (const Vector3& v : mesh->vertices()) {
        const float r = std::sqrt(v.x * v.x + v.y * v.y);
        EXPECT_EQ(v.z, 0.0f);
        // The small slack covers rounding in the sine and cosine, which can put a vertex a hair
        // inside or outside its radius.
        EXPECT_GE(r, inner - 1e-4f);
        EXPECT_LE(r, outer + 1e-4f);
    }
    // Each arc starts faint and ends at full strength.
    const size_t perArc = mesh->vertices().size() / 3;
    // Relies on the vertices being stored arc by arc in blocks of equal size, running from tail to
    // head, so a block's first and last entries are the arc's two ends.
    for (size_t arc = 0; arc < 3; ++arc) {
        EXPECT_LT(mesh->colors()[arc * perArc].a, 64) << arc;
        EXPECT_EQ(mesh->colors()[arc * perArc + perArc - 1].a, 255) << arc;
    }
    // Gaps: no vertex falls in the quarter of a share that each arc leaves empty.
    const float share = 2 * 3.14159265f / 3;
    for (const Vector3& v : mesh->vertices()) {
        // atan2 gives negative angles for the lower half, so a full turn is added. For example,
        // -90 degrees becomes 270, which is 30 degrees into the third share, or 0.25 of it.
        float a = std::atan2(v.y, v.x);
        if (a < 0) a += 2 * 3.14159265f;
        const float within = std::fmod(a, share) / share;
        // The limits are a little narrower than the gap. An arc ends at 0.75, and a vertex at the
        // start of a share can round to just below 1 instead of 0, so neither end may count as a
        // failure.
        EXPECT_FALSE(within > 0.76f && within < 0.99f) << "angle " << a;
    }
}

}  // namespace
