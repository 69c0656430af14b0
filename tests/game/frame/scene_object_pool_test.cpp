// The object pool: last returned is first reused, counts, parking under the container.
#include "frame_fixture.h"

#include "game/frame/scene_object_pool.h"

using namespace engine;
using frametest::FrameTest;

namespace {
// Takes items from a SceneObjectPool and returns them, checking which object comes back, the count
// of items in use and the parent of each. GetItem() reuses a returned item if a live one is free
// and clones the template otherwise; DisposeItem() deactivates the item and parks it under the
// container.
struct Dot : Clonable<Dot> {};
}  // namespace

TEST_F(FrameTest, PoolReusesLastReturnedFirstAndCounts) {
    GameObject* tmplGo = GameObject::Create("dot");
    tmplGo->transform()->SetLocalPosition({0, 0, 1});
    Dot* tmpl = tmplGo->AddComponent<Dot>();
    Transform* parked = GameObject::Create("free")->transform();
    Transform* canvas = GameObject::Create("canvas")->transform();
    canvas->SetPosition({10, 0, 0});
    game::SceneObjectPool<Dot> pool(*tmpl, *parked);

    Dot* a = pool.GetItem(canvas);
    Dot* b = pool.GetItem(canvas);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.Count(), 2);
    // The template's local (0, 0, 1) under a canvas at x 10 gives (10, 0, 1) in the world.
    EXPECT_EQ(a->transform()->position(), (Vector3{10, 0, 1}));

    a->transform()->SetLocalPosition({3, 0, 0});
    pool.DisposeItem(*a);
    pool.DisposeItem(*b);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->parent(), parked);
    EXPECT_EQ(a->transform()->localPosition(), (Vector3{3, 0, 0})) << "local values are kept";

    // The free list works as a stack: a went in first and b second, so b comes out before a.
    EXPECT_EQ(pool.GetItem(canvas), b);
    EXPECT_EQ(pool.GetItem(canvas), a);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->transform()->parent(), canvas);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_NE(pool.GetItem(canvas), nullptr);  // empty free list: a new clone
    EXPECT_EQ(pool.Count(), 3);
}

TEST_F(FrameTest, PoolSkipsFreeItemsDestroyedBehindItsBack) {
    GameObject* tmplGo = GameObject::Create("dot");
    Dot* tmpl = tmplGo->AddComponent<Dot>();
    GameObject* container = GameObject::Create("free");
    game::SceneObjectPool<Dot> pool(*tmpl, *container->transform());
    Dot* a = pool.GetItem(nullptr);
    pool.DisposeItem(*a);
    Object::Destroy(container);  // takes the parked item with it
    Step();
    Dot* again = pool.GetItem(nullptr);
    ASSERT_NE(again, nullptr);
    // A non-null pointer could still name a destroyed object, so the item is also tested through
    // Ref.
    EXPECT_TRUE(Ref<Dot>(again));
}
