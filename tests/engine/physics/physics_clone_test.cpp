// Cloning bodies and colliders: one row per type. Each clone carries the template's
// settings but enters the physics world with a body of its own, at rest, whatever the
// template was doing.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "tests/engine/clone_table.h"

#include "engine/physics/character_controller.h"

using namespace engine;
using clonetable::As;
using clonetable::CloneCase;
using physicstest::PhysicsTest;

namespace {

// The parent is set first and the position after it, so the position given is the final one in the
// world.
GameObject* Child(GameObject& root, const char* name, Vector3 at) {
    GameObject* go = GameObject::Create(name, root.transform());
    go->transform()->SetPosition(at);
    return go;
}

// The clone has a physics state of its own once it is in the world.
void ExpectOwnProxy(const Collider& original, const Collider& clone) {
    // The null check matters on its own: a clone with no proxy at all would also differ from the
    // original's and pass the second comparison.
    EXPECT_NE(clone.proxy(), nullptr);
    EXPECT_NE(clone.proxy(), original.proxy());
}

// Each row holds a name, a builder that creates the template under the given root and returns the
// component to test, an empty slot, and a check that receives the original first and the clone
// second. The builders are lambdas because the table is made while tests are being registered,
// before a fixture has created an engine; nothing may be created outside them.
std::vector<CloneCase> Cases() {
    std::vector<CloneCase> rows;
    rows.push_back({"Rigidbody",
                    [](GameObject& root) -> Component* {
                        GameObject* go = Child(root, "Crate", {0, 50, 0});
                        go->AddComponent<BoxCollider>();
                        auto* rb = go->AddComponent<Rigidbody>();
                        rb->SetMass(4);
                        rb->drag = 0.5f;
                        rb->angularDrag = 0.25f;
                        // Without gravity the body moves along z alone. Drag of 0.5 slows it only
                        // slightly in one step of 0.02 s, from 3 to about 2.97, so the check that
                        // the template still moves faster than 1 has ample room.
                        rb->SetUseGravity(false);
                        rb->SetFreezeRotation(true);
                        rb->SetVelocity({0, 0, 3});
                        return rb;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& rb = As<Rigidbody>(c);
                        EXPECT_EQ(rb.mass(), 4);
                        EXPECT_EQ(rb.drag, 0.5f);
                        EXPECT_EQ(rb.angularDrag, 0.25f);
                        EXPECT_FALSE(rb.useGravity());
                        EXPECT_TRUE(rb.freezeRotation());
                        // The settings above must match, while the proxy must differ and the
                        // velocity must be zero: settings are copied, simulation state is not.
                        EXPECT_NE(rb.proxy(), As<Rigidbody>(o).proxy());
                        EXPECT_EQ(rb.velocity(), (Vector3{0, 0, 0})) << "a clone starts at rest";
                        EXPECT_GT(As<Rigidbody>(o).velocity().z, 1) << "the template keeps moving";
                    }});
    rows.push_back({"BoxCollider",
                    [](GameObject& root) -> Component* {
                        auto* b = Child(root, "Box", {5, 0, 0})->AddComponent<BoxCollider>();
                        b->SetSize({2, 3, 4});
                        b->SetCenter({0, 1, 0});
                        b->SetTrigger(true);
                        return b;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& b = As<BoxCollider>(c);
                        EXPECT_EQ(b.size(), (Vector3{2, 3, 4}));
                        EXPECT_EQ(b.center(), (Vector3{0, 1, 0}));
                        EXPECT_TRUE(b.isTrigger());
                        // The original is taken as a plain Collider, since the proxy comparison
                        // needs nothing specific to the box.
                        ExpectOwnProxy(As<Collider>(o), b);
                    }});
    rows.push_back({"SphereCollider",
                    [](GameObject& root) -> Component* {
                        auto* s = Child(root, "Ball", {-5, 0, 0})->AddComponent<SphereCollider>();
                        s->SetRadius(2.5f);
                        return s;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        EXPECT_EQ(As<SphereCollider>(c).radius(), 2.5f);
                        ExpectOwnProxy(As<Collider>(o), As<Collider>(c));
                    }});
    rows.push_back({"CapsuleCollider",
                    [](GameObject& root) -> Component* {
                        auto* k = Child(root, "Pill", {0, 0, 5})->AddComponent<CapsuleCollider>();
                        k->SetRadius(0.25f);
                        k->SetHeight(3);
                        k->SetDirection(2);
                        return k;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& k = As<CapsuleCollider>(c);
                        EXPECT_EQ(k.radius(), 0.25f);
                        EXPECT_EQ(k.height(), 3);
                        EXPECT_EQ(k.direction(), 2);
                        ExpectOwnProxy(As<Collider>(o), k);
                    }});
    rows.push_back({"MeshCollider",
                    [](GameObject& root) -> Component* {
                        auto* m = Child(root, "Ramp", {0, 0, -5})->AddComponent<MeshCollider>();
                        // The six indices form two triangles, (0, 1, 2) and (0, 2, 3), which share
                        // the edge between vertices 0 and 2.
                        m->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
                        m->SetConvex(true);
                        return m;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        EXPECT_TRUE(As<MeshCollider>(c).convex());
                        ExpectOwnProxy(As<Collider>(o), As<Collider>(c));
                    }});
    rows.push_back({"CharacterController",
                    [](GameObject& root) -> Component* {
                        GameObject* floor = Child(root, "Floor", {0, -0.5f, 20});
                        // The floor is 1 thick and centred at y -0.5, which puts its top at y 0.
                        floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
                        auto* cc = Child(root, "Walker", {0, 1.2f, 20})->AddComponent<CharacterController>();
                        cc->SetHeight(2);
                        cc->SetRadius(0.4f);
                        cc->stepOffset = 0.5f;
                        cc->slopeLimit = 30;
                        // The floor and the walker were placed just now and no frame has run, so
                        // their transforms are pushed to the physics world before the move has to
                        // find the floor.
                        Physics::SyncTransforms();
                        // This downward move makes the template grounded and records its contact
                        // flags. Without it the check could not tell a clone that starts afresh
                        // from one that copied the state, as both would be ungrounded.
                        cc->Move({0, -1, 0});
                        return cc;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& cc = As<CharacterController>(c);
                        EXPECT_EQ(cc.height(), 2);
                        // Exact float comparison is right here, because a copied setting must
                        // equal the same literal that the builder stored; nothing is computed in
                        // between.
                        EXPECT_EQ(cc.radius(), 0.4f);
                        EXPECT_EQ(cc.stepOffset, 0.5f);
                        EXPECT_EQ(cc.slopeLimit, 30);
                        // The template's state is checked first, which proves that there was a
                        // grounded state the clone could have taken over.
                        EXPECT_TRUE(As<CharacterController>(o).isGrounded());
                        EXPECT_FALSE(cc.isGrounded()) << "the clone has not moved yet";
                        EXPECT_EQ(cc.collisionFlags(), CollisionFlags::None);
                    }});
    return rows;
}

// Joins the engine fixture with a table row as parameter, so every row runs as a test of its own,
// in a fresh engine.
class PhysicsClone : public PhysicsTest, public ::testing::WithParamInterface<CloneCase> {};

TEST_P(PhysicsClone, SettingsComeAlongAndThePhysicsStateDoesNot) {
    // The template steps once so that it is in the world before it is cloned.
    clonetable::RunCloneCaseSteppingBetween(GetParam(), [this] { Step(); });
}

// The row's name becomes the last part of the test name. It must therefore be unique in the table
// and use only letters, digits and underscores; a name with a space would be rejected by
// GoogleTest.
INSTANTIATE_TEST_SUITE_P(Components, PhysicsClone, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
