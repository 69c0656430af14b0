// Transform poses through the hierarchy, the changed flag, and re-parenting.
#include "core_fixture.h"

using namespace engine;
using coretest::CoreTest;

namespace {
// Each component gets its own non-fatal check, so one bad pose reports all the axes that are off.
// The tolerance is absolute and absorbs the rounding that quaternion rotation leaves.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST_F(CoreTest, WorldPoseFollowsTheParentChain) {
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b", a)->transform();
    a->SetPosition({10, 0, 0});
    a->SetRotation(Quaternion::Euler(0, 90, 0));  // forward becomes +x
    a->SetLocalScale({2, 2, 2});
    b->SetLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then translation: (0,0,1) becomes (0,0,2), turns to
    // (2,0,0), and lands at 10 + 2 = 12.
    ExpectNear(b->position(), {12, 0, 0});
    ExpectNear(b->forward(), {1, 0, 0});
    ExpectNear(b->lossyScale(), {2, 2, 2});
    ExpectNear(a->InverseTransformPoint(b->position()), {0, 0, 1});
    // A direction is rotated but not scaled, so its length stays 1; the vector on the next line
    // also takes the scale and comes out as 2.
    ExpectNear(a->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(a->TransformVector({0, 0, 1}), {2, 0, 0});

    b->SetPosition({0, 0, 0});
    ExpectNear(b->localPosition(), {0, 0, -5});  // 10 behind a along its forward, halved by its scale
    ExpectNear(b->position(), {0, 0, 0});

    // Moving the parent moves the child and marks it changed.
    b->hasChanged = false;
    // The child's local (0,0,-5) stays put: scaled to -10 and turned onto x, it gives (-10,0,0),
    // plus the parent's new (0,1,0).
    a->SetPosition({0, 1, 0});
    EXPECT_TRUE(b->hasChanged);
    ExpectNear(b->position(), {-10, 1, 0});
}

TEST_F(CoreTest, SetParentKeepsWorldOrLocalPose) {
    Transform* p = GameObject::Create("p")->transform();
    p->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 180, 0));
    Transform* c = GameObject::Create("c")->transform();
    c->SetPosition({1, 2, 3});

    c->SetParent(p, true);
    ExpectNear(c->position(), {1, 2, 3});
    EXPECT_EQ(p->childCount(), 1);
    EXPECT_EQ(p->GetChild(0), c);

    // Without a parent, world and local space coincide, so both positions must agree.
    c->SetParent(nullptr, false);
    ExpectNear(c->position(), c->localPosition());
    EXPECT_EQ(p->childCount(), 0);

    // A parent inside one's own subtree is refused.
    c->SetParent(p);
    // The capture must exist before the refused call, or the error would be missed.
    LogCapture log;
    p->SetParent(c);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SetParent refused"));
}

TEST_F(CoreTest, FindChildrenAndSiblingOrder) {
    Transform* r = GameObject::Create("r")->transform();
    Transform* a = GameObject::Create("a", r)->transform();
    Transform* b = GameObject::Create("b", r)->transform();
    Transform* deep = GameObject::Create("deep", b)->transform();
    EXPECT_EQ(r->Find("b/deep"), deep);
    EXPECT_EQ(r->Find("a/deep"), nullptr);
    // b moves from index 1 to 0, which pushes a to 1.
    b->SetAsFirstSibling();
    EXPECT_EQ(r->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_TRUE(deep->IsChildOf(*r));
    EXPECT_EQ(deep->root(), r);
    // The search starts at the object itself, so it returns deep and not its parent b.
    EXPECT_EQ(deep->gameObject()->GetComponentInParent<Transform>(), deep);
}
