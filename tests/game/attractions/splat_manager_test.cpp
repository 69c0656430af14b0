// The splat ring: pose at a hit, the wrap onto the oldest entry, hiding, the layer the
// painting camera leaves out, survival across scene loads, a clean ring for each new
// player, and splats on objects that go.
#include <gtest/gtest.h>

#include "attractions_fixture.h"

#include "engine/core/layer_mask.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/attractions/splat_sprites.h"

using namespace engine;
using game::SplatManager;

namespace {

// The helpers work on the static splat ring directly: a test adds entries with CreateSplat, reads
// the entry data back at once, and lets a frame run before it looks at the ring's meshes. The ring
// is shared state, so tests that name Entry(0) or an exact index count on the write index being 0
// when they begin.
class SplatManagerTest : public attractionstest::AttractionsFixture {
protected:
    static void Splat(Vector3 pos, float scale = 1) {
        SplatManager::CreateSplat(pos, Quaternion::Identity(), 0, Color(1, 0, 0, 1), scale, false);
    }
    // Vertices drawn by the ring's meshes (four per entry in use).
    static int DrawnVertices() {
        // A filter that has no mesh yet counts as zero, so the sum does not depend on how many
        // meshes have been filled.
        int n = 0;
        for (MeshFilter* f : SplatManager::Root()->GetComponentsInChildren<MeshFilter>(true))
            n += f->mesh ? f->mesh->vertexCount() : 0;
        return n;
    }
};

TEST_F(SplatManagerTest, SplatAtHitLiesJustOffTheSurfaceFacingAlongTheNormal) {
    GameObject* wall = Box({0, 2, 5}, {4, 4, 0.2f}, "Wall");
    (void)wall;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, Vector3::Forward(), hit, 50));
    // The wall is centred at z = 5 and 0.2 deep, so the ray from z = 0 meets it at z = 4.9 with
    // the normal pointing back along -z. The entry must therefore lie SURFACE_OFFSET nearer to the
    // ray's origin.
    SplatManager::CreateSplat(hit, Color(0, 1, 0, 1), 1.35f);
    const game::SplatData& e = SplatManager::Entry(0);
    EXPECT_TRUE(e.inUse && e.active);
    EXPECT_NEAR((e.position - (hit.point + hit.normal * SplatManager::SURFACE_OFFSET)).Magnitude(), 0, 1e-4f);
    // A dot product of 1 fixes only the facing; the roll about the normal is left open.
    EXPECT_NEAR(Vector3::Dot(e.rotation * Vector3::Forward(), hit.normal), 1, 1e-4f);
    EXPECT_FLOAT_EQ(e.scale, 1.35f);
    EXPECT_LT(e.sprite, game::SplatSprites::SPLAT_SHAPES);
    EXPECT_EQ(SplatManager::splatPoolIndex(), 1);
}

TEST_F(SplatManagerTest, TheSplatAfterAFullRingReusesTheFirstEntry) {
    // Exactly POOL_SIZE splats bring the index back to 0. The first one has position (0, 0, 0) and
    // scale 1, so the different position and scale of the next splat show that entry 0 was really
    // rewritten.
    for (int i = 0; i < SplatManager::POOL_SIZE; ++i) Splat({static_cast<float>(i % 100), 0, 0});
    EXPECT_EQ(SplatManager::splatPoolIndex(), 0);
    Splat({7, 8, 9}, 2);
    EXPECT_EQ(SplatManager::splatPoolIndex(), 1);
    EXPECT_NEAR((SplatManager::Entry(0).position - Vector3{7, 8, 9}).Magnitude(), 0, 1e-5f);
    EXPECT_FLOAT_EQ(SplatManager::Entry(0).scale, 2);
    // Replacing an active entry must not count it twice.
    EXPECT_EQ(SplatManager::ActiveCount(), SplatManager::POOL_SIZE);
    Frame();
    // Bounded: the meshes hold one quad per entry, no more.
    EXPECT_EQ(DrawnVertices(), 4 * SplatManager::POOL_SIZE);
    EXPECT_EQ(SplatManager::Root()->transform()->childCount(), SplatManager::MESH_COUNT);
}

TEST_F(SplatManagerTest, ResetHidesEverySplatAndKeepsTheIndex) {
    for (int i = 0; i < 5; ++i) Splat({0, 0, static_cast<float>(i)});
    Frame();
    SplatManager::Reset();
    EXPECT_EQ(SplatManager::ActiveCount(), 0);
    // The index stays at 5, so the next splat goes into entry 5 while entries 0 to 4 remain
    // hidden.
    EXPECT_EQ(SplatManager::splatPoolIndex(), 5);
    Frame();
    // A hidden splat draws nothing: its quad has no area and its mesh is off.
    auto* renderer = SplatManager::Root()->GetComponentInChildren<MeshRenderer>(true);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->enabled());
    Splat({1, 1, 1});
    EXPECT_TRUE(SplatManager::Entry(5).active);
    EXPECT_FALSE(SplatManager::Entry(0).active);
}

TEST_F(SplatManagerTest, SplatsDrawOnTheirOwnLayerWithoutColliders) {
    Splat({0, 1, 0});
    Frame();
    const int layer = SplatManager::splatLayer();
    EXPECT_EQ(layer, LayerMask::NameToLayer("Splat"));
    EXPECT_NE(layer, LayerMask::NameToLayer("PaintingCanvas"));
    for (Renderer* r : SplatManager::Root()->GetComponentsInChildren<Renderer>(true))
        EXPECT_EQ(r->gameObject()->layer, layer);
    EXPECT_TRUE(SplatManager::Root()->GetComponentsInChildren<Collider>(true).empty());
    // A shot through a splat still reaches the wall behind it.
    Box({0, 1, 3}, {4, 4, 0.2f}, "Wall");
    // The wall's near face is at z = 2.9, so this wide splat lies across the ray just before it.
    // Casting on ALL_LAYERS means that the splat is missed for lack of a collider, not because its
    // layer was filtered out.
    Splat({0, 1, 2.85f}, 5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::Forward(), hit, 50, Physics::ALL_LAYERS));
    EXPECT_EQ(hit.transform()->gameObject()->name, "Wall");
}

TEST_F(SplatManagerTest, SplatsSurviveASceneLoad) {
    SceneManager::RegisterScene("First", [](Scene) {});
    SceneManager::RegisterScene("Second", [](Scene) {});
    SceneManager::LoadScene("First");
    Frame();
    Splat({3, 0, 0});
    Frame();
    // Held from before the load, so the later check proves that this same root lived on and was
    // not replaced by a new one.
    Ref<GameObject> root(SplatManager::Root());
    SceneManager::LoadScene("Second");
    Frames(2);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->scene(), SceneManager::DontDestroyOnLoadScene());
    EXPECT_TRUE(SplatManager::Entry(0).active);
    EXPECT_EQ(DrawnVertices(), 4);
}

TEST_F(SplatManagerTest, ANewPlayerStartsWithEveryEarlierSplatHidden) {
    for (int i = 0; i < 3; ++i) Splat({0, 1, static_cast<float>(i)});
    MakePlayer({0, 0.05f, 0});  // as each newly loaded scene makes its player
    EXPECT_EQ(SplatManager::ActiveCount(), 0);
    // Hiding leaves the index at 3, as Reset does.
    EXPECT_EQ(SplatManager::splatPoolIndex(), 3);
}

TEST_F(SplatManagerTest, ASplatOnADestroyedObjectStaysWhereItWas) {
    GameObject* crate = Box({0, 1, 4}, {1, 1, 1}, "Crate");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::Forward(), hit, 50));
    SplatManager::CreateSplat(hit, Color(0, 0, 1, 1), 1);
    const Vector3 before = SplatManager::Entry(0).position;
    // Moving the crate before destroying it shows that the entry holds a world position and does
    // not follow the object it was painted on.
    crate->transform()->SetPosition({10, 0, 0});
    Frame();
    Object::Destroy(crate);
    Frames(2);
    EXPECT_TRUE(SplatManager::Entry(0).active);
    EXPECT_NEAR((SplatManager::Entry(0).position - before).Magnitude(), 0, 1e-6f);
    EXPECT_EQ(DrawnVertices(), 4);
}

}  // namespace
