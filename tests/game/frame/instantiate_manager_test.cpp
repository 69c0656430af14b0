// The instantiation queue: one clone per frame, oldest first, activated.
#include "frame_fixture.h"

#include "game/frame/instantiate_manager.h"

using namespace engine;
using frametest::FrameTest;
using game::InstantiateManager;

// Requests clones from InstantiateManager and steps the engine to see when and how they arrive.
// The callbacks record what they are given, and the checks after Step() read those records. The
// first test looks at order and spacing, the second at the parent, including one destroyed while
// its request is still waiting.
TEST_F(FrameTest, QueuedClonesComeOnePerFrameInOrder) {
    GameObject* tmpl = GameObject::Create("tmpl");
    // With an inactive template, the activeSelf check in the callback shows that the clone itself
    // is switched on.
    tmpl->SetActive(false);
    InstantiateManager* im = InstantiateManager::Instance();
    std::vector<std::pair<int, int>> made;  // (request, frame)
    for (int i = 0; i < 10; ++i)
        im->Request(*tmpl, Vector3{float(i), 0, 0}, Quaternion::Identity(),
                    [&made, i](GameObject* clone) {
                        EXPECT_TRUE(clone->activeSelf());
                        EXPECT_EQ(clone->transform()->position().x, float(i));
                        made.push_back({i, Time::frameCount()});
                    });
    // Twelve frames for ten requests leave two spare, so the count does not depend on which frame
    // serves the first.
    Step(0.1, 12);
    ASSERT_EQ(made.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(made[i].first, i);
        if (i > 0) {
            EXPECT_EQ(made[i].second, made[i - 1].second + 1);
        }
    }
    EXPECT_FALSE(tmpl->activeSelf()) << "the template stays inactive";
}

TEST_F(FrameTest, ParentedRequestKeepsLocalPlacementOrFallsBackWhenTheParentIsGone) {
    GameObject* tmpl = GameObject::Create("tmpl");
    tmpl->transform()->SetLocalPosition({0, 1, 0});
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({5, 0, 0});
    GameObject* doomed = GameObject::Create("doomed");
    InstantiateManager* im = InstantiateManager::Instance();
    std::vector<GameObject*> made;
    im->Request(*tmpl, *parent->transform(), [&](GameObject* c) { made.push_back(c); });
    im->Request(*tmpl, *doomed->transform(), [&](GameObject* c) { made.push_back(c); });
    // Destroyed after the request is queued but before a frame runs, so the loss has to be noticed
    // when the request is served.
    Object::Destroy(doomed);
    Step(0.1, 3);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->transform()->parent(), parent->transform());
    // The parent's x of 5 plus the template's local (0, 1, 0) gives (5, 1, 0).
    EXPECT_EQ(made[0]->transform()->position(), (Vector3{5, 1, 0}));
    EXPECT_EQ(made[1]->transform()->parent(), nullptr);
    // The fallback is the origin, not the template's own (0, 1, 0).
    EXPECT_EQ(made[1]->transform()->position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(made[1]->transform()->rotation(), Quaternion::Identity());
}
