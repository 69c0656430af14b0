// Multicast events: handlers bound to an owner stop with the owner, plain handlers keep
// their add/remove rules.
#include "core_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

using namespace engine;
using coretest::CoreTest;

namespace {
// Writes into itself when notified, so a call after destruction is a use after free
// (reported under the address sanitizer) rather than a silent no-op.
struct Listener : Clonable<Listener> {
    int heard = 0;
    void Hear(int v) { heard += v; }
};
}  // namespace

TEST_F(CoreTest, OwnerBoundHandlerIsNotCalledOnceItsOwnerIsDestroyed) {
    // Immediate destruction, and the ordinary deferred one at the end of a frame.
    for (bool deferred : {false, true}) {
        Event<int> changed;
        int plain = 0;
        changed.Add([&](int v) { plain += v; });
        Listener* l = GameObject::Create("listener")->AddComponent<Listener>();
        changed.Add(Ref<Listener>(l), [l](int v) { l->Hear(v); });
        changed.Invoke(2);
        EXPECT_EQ(l->heard, 2);

        if (deferred) {
            Object::Destroy(l->gameObject());
            Step();
        } else {
            Object::DestroyImmediate(l->gameObject());
        }
        changed.Invoke(5);  // must not reach the freed listener
        EXPECT_EQ(plain, 7) << "handlers without an owner are unaffected";
        EXPECT_EQ(changed.Count(), 1u) << "the orphaned handler is dropped";
    }
}

TEST_F(CoreTest, OwnerDestroyedByAnEarlierHandlerOfTheSameCallIsSkipped) {
    Event<> raised;
    Listener* victim = GameObject::Create("victim")->AddComponent<Listener>();
    raised.Add([victim] { Object::DestroyImmediate(victim->gameObject()); });
    raised.Add(Ref<Listener>(victim), [victim] { victim->Hear(1); });
    raised.Invoke();
    EXPECT_EQ(raised.Count(), 1u);
}

TEST_F(CoreTest, OwnerBoundHandlersCanStillBeRemovedAndDeadOwnersAreRefused) {
    Event<int> changed;
    Listener* l = GameObject::Create("listener")->AddComponent<Listener>();
    Event<int>::Id id = changed.Add(l->GetObjectId(), [l](int v) { l->Hear(v); });
    changed.Remove(id);
    changed.Invoke(3);
    EXPECT_EQ(l->heard, 0);

    Ref<Listener> gone(l);
    Object::DestroyImmediate(l->gameObject());
    EXPECT_EQ(changed.Add(gone, [](int) { ADD_FAILURE() << "an owner that is gone"; }), 0u);
    EXPECT_EQ(changed.Add(Ref<Listener>(), [](int) { ADD_FAILURE() << "no owner at all"; }), 0u);
    EXPECT_EQ(changed.Count(), 0u);
    changed.Invoke(1);
}

TEST_F(CoreTest, AddingDropsHandlersOfOwnersThatCameAndWent) {
    // An event that is never raised must not keep every handler it ever had: each handler
    // holds a share of `captured`, released only when the handler itself is dropped.
    Event<> rare;
    auto captured = std::make_shared<int>(0);
    for (int i = 0; i < 10; ++i) {
        Listener* l = GameObject::Create("short-lived")->AddComponent<Listener>();
        rare.Add(Ref<Listener>(l), [l, captured] { l->Hear(*captured); });
        Object::DestroyImmediate(l->gameObject());
    }
    EXPECT_EQ(rare.Count(), 0u);
    EXPECT_LE(captured.use_count(), 2) << "at most the last handler is still held";
    rare.Invoke();
    EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(CoreTest, PlainHandlersKeepTheirRemoveRules) {
    // A handler removed by an earlier one in the same call does not run; one added during
    // a call waits for the next.
    Event<> raised;
    std::vector<std::string> order;
    Event<>::Id second = 0;
    raised.Add([&] {
        order.push_back("first");
        raised.Remove(second);
        raised.Add([&] { order.push_back("added"); });
    });
    second = raised.Add([&] { order.push_back("second"); });
    raised.Invoke();
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
}
