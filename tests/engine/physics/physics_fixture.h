// A fresh engine with the physics system and a manual clock; helpers that build
// colliders. Step() runs frames of 0.02 s (one physics step each).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace physicstest {

// The engine is created anew for each test and destroyed in TearDown, so objects do not carry
// over. A derived fixture that overrides SetUp must call this one before creating objects.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Physics settings are static and outlive an engine. Without the reset, a test that turns
        // gravity off or ignores a layer pair would affect the tests after it.
        engine::Physics::ResetSettings();
        eng = std::make_unique<engine::Engine>();
        eng->AddSystem<engine::PhysicsSystem>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
    }
    void TearDown() override { eng.reset(); }
    void Step(int frames = 1, double dt = 0.02) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so that frame sees the new time and performs
            // its physics step.
            clock->Advance(dt);
            eng->RunFrame();
        }
    }
    static engine::BoxCollider* Box(engine::Vector3 pos, engine::Vector3 size, int layer = 0) {
        auto* go = engine::GameObject::Create("Box");
        go->layer = layer;
        go->transform()->SetPosition(pos);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }
    static engine::SphereCollider* Sphere(engine::Vector3 pos, float radius) {
        auto* go = engine::GameObject::Create("Sphere");
        go->transform()->SetPosition(pos);
        auto* s = go->AddComponent<engine::SphereCollider>();
        s->SetRadius(radius);
        return s;
    }
    std::unique_ptr<engine::Engine> eng;
    // Not owned here: the clock is installed through Time, and the fixture only advances it.
    engine::ManualClock* clock = nullptr;
};

}  // namespace physicstest
