/*
 * Runs the engine by hand on a manual clock, checking that a component updates once per frame and
 * that a destroyed object stays reachable until the next frame has run.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

using namespace engine;

namespace {
struct Counter : Clonable<Counter> {
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

TEST(CoreSmoke, FramesRunUpdates) {
    Engine e;
    auto& clock = Time::UseClock<ManualClock>();
    GameObject* go = GameObject::Create("a");
    Counter* c = go->AddComponent<Counter>();
    for (int i = 0; i < 3; ++i) { clock.Advance(0.1); e.RunFrame(); }
    EXPECT_EQ(c->updates, 3);
    Ref<GameObject> ref(go);
    Object::Destroy(go);
    EXPECT_TRUE(ref);
    e.RunFrame();
    EXPECT_FALSE(ref);
}
