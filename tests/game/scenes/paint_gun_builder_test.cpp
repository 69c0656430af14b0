// The paint gun as the scenes build it: the painting's render camera never sees splats
// (so paint on the wall can never be baked into a painting), the gun starts put away and
// aims along the player's view, its shots pass the player and the splats, and building it
// again for a new scene connects it to the player only once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "game/attractions/grenade_thrower.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/splat_manager.h"
#include "game/painting/drawing_system.h"
#include "game/player/player.h"
#include "game/player/player_builder.h"
#include "game/player/player_services.h"
#include "game/scenes/paint_gun_builder.h"
#include "game/scenes/painting_rig.h"

using namespace engine;

namespace {

// Builds a real player, runs the scene builders on it and inspects the rigs they return. SetUp
// makes the engine before the player, because the player is built into the active scene; TearDown
// forgets the splats, drops the engine and then resets the world. The first test compares splat
// layers with two cameras' culling masks, and the second reads the gun, its thrower, the shot mask
// and the player services list sizes. The player pointer is plain and never deleted here.
class PaintGunBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        PlayerPrefs::UseInMemory();
        // Splat state is static and outlives a fixture, so it is dropped before a test as well as
        // after one.
        game::SplatManager::ForgetAll();
        eng = std::make_unique<Engine>();
        game::PlayerBuildOptions o;
        player = game::PlayerBuilder::Build(SceneManager::GetActiveScene(), o);
    }
    void TearDown() override {
        game::SplatManager::ForgetAll();
        eng.reset();
        World::Reset();
    }
    std::unique_ptr<Engine> eng;
    game::Player* player = nullptr;
};

TEST_F(PaintGunBuilderTest, ThePaintingRenderCameraLeavesSplatsOut) {
    game::PaintingRig rig = game::BuildPaintingRig(SceneManager::GetActiveScene(), player);
    ASSERT_NE(rig.drawingSystem, nullptr);
    Camera* bake = rig.drawingSystem->renderCamera.Get();
    ASSERT_NE(bake, nullptr);
    // A splat must exist before the renderers are gathered. Without one the loop below would have
    // nothing to check, which the assertion on an empty list catches.
    game::SplatManager::CreateSplat({0, 1, 2}, Quaternion::Identity(), 0, Color(1, 0, 0, 1), 1, false);
    const auto renderers = game::SplatManager::Root()->GetComponentsInChildren<Renderer>(true);
    ASSERT_FALSE(renderers.empty());
    for (Renderer* r : renderers) {
        const int layer = r->gameObject()->layer;
        EXPECT_FALSE(LayerMask(bake->cullingMask).Contains(layer)) << "the bake would take in a splat";
        EXPECT_TRUE(LayerMask(player->mainCamera->cullingMask).Contains(layer)) << "the player must see splats";
    }
    // What the bake exists for it still sees.
    EXPECT_TRUE(LayerMask(bake->cullingMask).Contains(LayerMask::NameToLayer("PaintingCanvas")));
}

TEST_F(PaintGunBuilderTest, TheGunStartsPutAwayAimedAlongTheViewAndConnectsOnce) {
    game::PaintGunRig rig = game::BuildPaintGun(SceneManager::GetActiveScene(), *player);
    ASSERT_NE(rig.gun, nullptr);
    ASSERT_NE(rig.thrower, nullptr);
    EXPECT_EQ(game::PaintGun::instance.Get(), rig.gun);
    EXPECT_FALSE(rig.gun->PaintGunEquipped());
    EXPECT_FALSE(rig.gun->gameObject()->activeSelf());
    EXPECT_EQ(rig.gun->rectT->anchoredPosition, game::PaintGun::UNEQUIPPED_POS);
    EXPECT_EQ(rig.gun->raycastT.Get(), player->mainCameraTransform.Get());
    EXPECT_EQ(rig.thrower->mainT.Get(), player->mainCameraTransform.Get());
    ASSERT_TRUE(rig.thrower->grenadeTemplate);
    EXPECT_FALSE(rig.thrower->grenadeTemplate->gameObject()->activeSelf());

    const uint32_t mask = game::PaintShotMask();
    for (const char* passed : {"Player", game::SplatManager::SPLAT_LAYER_NAME, "UI"})
        EXPECT_FALSE(LayerMask(mask).Contains(LayerMask::NameToLayer(passed))) << passed;
    // The two loops need each other: an empty mask would satisfy the first and a full mask the
    // second.
    for (const char* hit : {"Default", "PaintingCanvas", "Shootable", "Ground"})
        EXPECT_TRUE(LayerMask(mask).Contains(LayerMask::NameToLayer(hit))) << hit;

    game::PlayerServices& services = game::PlayerServices::Of(*eng);
    // The sizes are taken after the first build, so what that build registered is already counted.
    // Equal sizes afterwards mean that the second build added nothing.
    const size_t updates = services.controlUpdates.size(), hooks = services.creationHooks.size();
    game::BuildPaintGun(SceneManager::GetActiveScene(), *player);
    EXPECT_EQ(services.controlUpdates.size(), updates);
    EXPECT_EQ(services.creationHooks.size(), hooks);
}

}  // namespace
