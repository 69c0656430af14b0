// Trigger volumes report enter, stay and exit for moving colliders, in that order,
// to both objects; two still colliders never trigger.
#include <string>
#include <vector>

#include "engine/physics/physics_callbacks.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Logs each trigger callback as a line of text, so a test can read the order of events from one
// list. The listeners on both objects append to the same vector, which shows how their callbacks
// interleave. Each test must set log and id before the first Step, since the callbacks use the
// pointer unchecked, and the vector must outlive the stepping.
struct Listener : Component, PhysicsCallbacks {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void OnTriggerEnter(Collider& other) override { log->push_back(id + " enter " + other.gameObject()->name); }
    void OnTriggerStay(Collider& other) override { log->push_back(id + " stay " + other.gameObject()->name); }
    void OnTriggerExit(Collider& other) override { log->push_back(id + " exit " + other.gameObject()->name); }
};

}  // namespace

TEST_F(PhysicsTest, TriggerReportsEnterStayExitToBothSides) {
    // With no gravity the mover stays at y = 0 and crosses the zone in a straight line.
    Physics::SetGravity({});
    std::vector<std::string> log;
    auto* zone = Box({0, 0, 0}, {2, 2, 2});
    zone->gameObject()->name = "Zone";
    zone->SetTrigger(true);
    auto* zl = zone->gameObject()->AddComponent<Listener>();
    zl->log = &log;
    zl->id = "zone";

    auto* go = GameObject::Create("Mover");
    go->transform()->SetPosition({-3, 0, 0});
    go->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* rb = go->AddComponent<Rigidbody>();
    auto* ml = go->AddComponent<Listener>();
    ml->log = &log;
    ml->id = "mover";
    rb->SetVelocity({5, 0, 0});  // 0.1 per step: enters after ~18 steps, leaves after ~43

    Step(80);
    // Two enters, two stays and two exits are the least a crossing gives; stopping here keeps the
    // indexing below in range.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "zone enter Mover");
    EXPECT_EQ(log[1], "mover enter Zone");
    EXPECT_EQ(log[2], "zone stay Mover");
    EXPECT_EQ(log[log.size() - 2], "zone exit Mover");
    EXPECT_EQ(log.back(), "mover exit Zone");
    int stays = 0;
    for (auto& l : log) stays += l == "zone stay Mover";
    // Touching lasts from x = -1.25 to 1.25, which is 2.5 units at 0.1 per step, so about 25
    // stays.
    EXPECT_GT(stays, 15);
    EXPECT_LT(stays, 30);
}

TEST_F(PhysicsTest, StillCollidersNeverTrigger) {
    std::vector<std::string> log;
    auto* zone = Box({0, 0, 0}, {2, 2, 2});
    zone->SetTrigger(true);
    auto* zl = zone->gameObject()->AddComponent<Listener>();
    zl->log = &log;
    zl->id = "zone";
    // Spans x from 0 to 1, inside the zone's -1 to 1, so the overlap is real and only the lack of
    // movement keeps the log empty.
    Box({0.5f, 0, 0}, {1, 1, 1});
    Step(5);
    EXPECT_TRUE(log.empty());
}
