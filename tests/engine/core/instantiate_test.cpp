// Cloning hierarchies: copies through copy constructors, references into the clone
// remapped, references outside left alone, poses and inactive templates.
#include "core_fixture.h"

using namespace engine;
using coretest::CoreTest;
using coretest::Tracer;

namespace {
// Carries one reference of each shape that cloning must handle: an object, a component, a list and
// a target outside the copied hierarchy.
struct Linker : Clonable<Linker> {
    int value = 0;
    Ref<GameObject> target;          // remapped when inside the hierarchy
    Ref<Linker> peer;
    std::vector<Ref<Transform>> list;
    Ref<GameObject> outside;         // stays pointing at the original object
    // Hands over every reference, outside included, because the component cannot tell which
    // targets were copied. A target without a copy is left as it is; a reference missing here
    // would keep pointing into the original.
    void RemapRefs(const RefRemap& remap) override {
        remap(target);
        remap(peer);
        remap(list);
        remap(outside);
    }
};
// Derives from Component and not from Clonable, so Instantiate leaves it off the clone with a
// warning and still copies the rest.
struct NotClonable : Component {};
}  // namespace

TEST_F(CoreTest, InstantiateCopiesHierarchyAndRemapsInnerRefs) {
    GameObject* world = GameObject::Create("world");
    GameObject* root = GameObject::Create("root");
    root->layer = 8;
    root->tag = "Shootable";
    GameObject* child = GameObject::Create("child", root->transform());
    child->transform()->SetLocalPosition({1, 2, 3});
    Linker* rl = root->AddComponent<Linker>();
    Linker* cl = child->AddComponent<Linker>();
    rl->value = 5;
    rl->target = child;
    rl->peer = cl;
    // One element lies inside the hierarchy and one outside, so the list must be remapped element
    // by element: index 0 moves to the cloned child, index 1 stays at world.
    rl->list = {child->transform(), world->transform()};
    rl->outside = world;
    // The two Linkers point at each other, so neither copy can be fully remapped until both exist.
    cl->peer = rl;
    root->AddComponent<NotClonable>();

    LogCapture log;
    GameObject* clone = Object::Instantiate(*root);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name, "root(Clone)");
    EXPECT_EQ(clone->layer, 8);
    EXPECT_EQ(clone->tag, "Shootable");
    ASSERT_EQ(clone->transform()->childCount(), 1);
    GameObject* cc = clone->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(cc->name, "child");
    EXPECT_EQ(cc->transform()->localPosition(), (Vector3{1, 2, 3}));

    Linker* crl = clone->GetComponent<Linker>();
    Linker* ccl = cc->GetComponent<Linker>();
    ASSERT_TRUE(crl && ccl);
    EXPECT_EQ(crl->value, 5);
    EXPECT_EQ(crl->target.Get(), cc);
    EXPECT_EQ(crl->peer.Get(), ccl);
    EXPECT_EQ(ccl->peer.Get(), crl);
    EXPECT_EQ(crl->list[0].Get(), cc->transform());
    EXPECT_EQ(crl->list[1].Get(), world->transform());
    EXPECT_EQ(crl->outside.Get(), world);
    EXPECT_EQ(rl->target.Get(), child) << "the original is untouched";
    EXPECT_EQ(clone->GetComponent<NotClonable>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be copied"));
}

TEST_F(CoreTest, InstantiateOverloadsPlaceTheClone) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* original = GameObject::Create("o");
    original->transform()->SetPosition({1, 0, 0});
    Tracer* t = original->AddComponent<Tracer>(nullptr, "o");

    // The pose replaces the original's position (1, 0, 0), and the turn of 90 degrees about y
    // swings forward onto the x axis.
    GameObject* atPose = Object::Instantiate(*original, Vector3{0, 5, 0}, Quaternion::Euler(0, 90, 0));
    EXPECT_NEAR(atPose->transform()->position().y, 5.0f, 1e-5);
    EXPECT_NEAR(atPose->transform()->forward().x, 1.0f, 1e-5);

    // Without the third argument the local position is kept, so the clone lands at 10 + 1 = 11.
    GameObject* keepLocal = Object::Instantiate(*original, parent->transform());
    EXPECT_EQ(keepLocal->transform()->parent(), parent->transform());
    EXPECT_NEAR(keepLocal->transform()->position().x, 11.0f, 1e-5);

    // With true the world position is kept instead: x stays 1, which is -9 relative to the parent.
    GameObject* keepWorld = Object::Instantiate(*original, parent->transform(), true);
    EXPECT_NEAR(keepWorld->transform()->position().x, 1.0f, 1e-5);

    // Cloning through a component copies its whole object and returns the matching component on
    // the copy.
    Tracer* ct = Object::Instantiate(*t, Vector3{0, 0, 2}, Quaternion::Identity(), parent->transform());
    ASSERT_NE(ct, nullptr);
    EXPECT_NE(ct, t);
    EXPECT_EQ(ct->gameObject()->transform()->parent(), parent->transform());
    EXPECT_NEAR(ct->transform()->position().z, 2.0f, 1e-5);
}

TEST_F(CoreTest, InactiveTemplateClonesStayQuietUntilActivated) {
    GameObject* tmpl = GameObject::Create("tmpl");
    // Must come before the Tracers are added, since a component added to an active object awakes
    // at once and would write to the trace.
    tmpl->SetActive(false);
    tmpl->AddComponent<Tracer>(&trace, "t");
    GameObject* child = GameObject::Create("c", tmpl->transform());
    child->AddComponent<Tracer>(&trace, "c");
    EXPECT_TRUE(trace.empty());

    GameObject* clone = Object::Instantiate(*tmpl);
    EXPECT_FALSE(clone->activeSelf());
    EXPECT_TRUE(trace.empty());
    clone->SetActive(true);
    // The copied Tracers write to the same trace. Each object gets both Awake and OnEnable before
    // its child gets its Awake.
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "c.Awake", "c.OnEnable"}));
    EXPECT_FALSE(tmpl->activeSelf());
}

TEST_F(CoreTest, ActiveCloneAwakesAfterTheWholeCopyIsWired) {
    // Compares, inside Awake, its reference with the child below its own object. On a clone they
    // match only if the child was already attached and the reference already remapped.
    struct Checker : Clonable<Checker> {
        Ref<GameObject> other;
        bool sawRemapped = false;
        GameObject* expected = nullptr;
        void RemapRefs(const RefRemap& remap) override { remap(other); }
        void Awake() override {
            GameObject* kid = transform()->childCount() ? transform()->GetChild(0)->gameObject() : nullptr;
            sawRemapped = other.Get() == kid;
        }
    };
    GameObject* root = GameObject::Create("r");
    GameObject* kid = GameObject::Create("k", root->transform());
    // The original awakes inside AddComponent, before other is assigned, so its sawRemapped is
    // false. The copy starts from that false, and a true on the clone can only come from the
    // clone's own Awake.
    root->AddComponent<Checker>()->other = kid;
    GameObject* clone = Object::Instantiate(*root);
    EXPECT_TRUE(clone->GetComponent<Checker>()->sawRemapped);
}
