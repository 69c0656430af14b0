// Singleton lookup, creation, naming, survival and the quitting rule.
#include "frame_fixture.h"

#include "engine/core/scene_manager.h"
#include "game/frame/singleton.h"

using namespace engine;
using frametest::FrameTest;

namespace game {
// Follows Singleton through lookup, creation, scene changes, destruction and quitting, with two
// small managers as subjects. Instance() returns the stored or placed object, or creates one;
// InstanceUnsafe() still returns the stored object after quitting, when Instance() gives null. The
// quitting flag is kept per type, which is why a second type is needed.
struct AlphaManager : Singleton<AlphaManager> {
    int awakeCount = 0;
    bool sawInstanceInAwake = false;
    void Awake() override {
        ++awakeCount;
        sawInstanceInAwake = InstanceUnsafe() == this;
    }
};
struct BetaManager : Singleton<BetaManager> {};
}  // namespace game

using game::AlphaManager;
using game::BetaManager;

TEST_F(FrameTest, SingletonCreatesOneNamedInstanceThatSurvivesLoads) {
    AlphaManager* a = AlphaManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject()->name, "(singleton) AlphaManager");
    EXPECT_EQ(a->awakeCount, 1);
    EXPECT_FALSE(a->sawInstanceInAwake) << "Awake runs before the instance is stored";
    EXPECT_EQ(AlphaManager::Instance(), a);
    EXPECT_EQ(FindObjectsOfType<AlphaManager>().size(), 1u);

    SceneManager::RegisterScene("Other", [](Scene) {});
    SceneManager::LoadScene("Other");
    EXPECT_EQ(AlphaManager::Instance(), a);
    EXPECT_EQ(a->gameObject()->scene(), SceneManager::DontDestroyOnLoadScene());
}

TEST_F(FrameTest, SingletonPrefersAPlacedInstanceAndReplacesADestroyedOne) {
    GameObject* placed = GameObject::Create("Placed");
    AlphaManager* p = placed->AddComponent<AlphaManager>();
    // An instance already in the scene is adopted as it is: the checks below show that it is
    // neither renamed nor moved to the surviving scene.
    EXPECT_EQ(AlphaManager::Instance(), p);
    EXPECT_EQ(placed->name, "Placed");
    EXPECT_NE(placed->scene(), SceneManager::DontDestroyOnLoadScene());

    Object::Destroy(placed);
    Step();
    AlphaManager* fresh = AlphaManager::Instance();
    ASSERT_NE(fresh, nullptr);
    // The name is compared and not the pointer, because a new object may be given the old one's
    // address.
    EXPECT_NE(fresh->gameObject()->name, "Placed");
}

TEST_F(FrameTest, QuittingEmptiesOnlyTheNotifiedType) {
    AlphaManager* a = AlphaManager::Instance();
    // Called directly, this notifies AlphaManager alone, so BetaManager can still be created
    // below.
    a->OnApplicationQuit();
    size_t objects = detail::AllObjects().size();
    EXPECT_EQ(AlphaManager::Instance(), nullptr);
    EXPECT_TRUE(AlphaManager::applicationIsQuitting());
    EXPECT_EQ(detail::AllObjects().size(), objects) << "nothing is created once quitting";
    EXPECT_NE(BetaManager::Instance(), nullptr);
    EXPECT_EQ(AlphaManager::InstanceUnsafe(), a);

    // The engine's quit tells every live singleton.
    engine->Shutdown();
    // BetaManager was created a few lines up, so it is alive to be told when the engine shuts
    // down.
    EXPECT_TRUE(BetaManager::applicationIsQuitting());
    EXPECT_EQ(BetaManager::Instance(), nullptr);
}

TEST_F(FrameTest, ANewRunStartsWithoutTheQuittingFlag) {
    AlphaManager::Instance()->OnApplicationQuit();
    // The old engine goes first: a plain assignment would build the new one while the old still
    // existed.
    engine.reset();
    engine = std::make_unique<Engine>();
    EXPECT_FALSE(AlphaManager::applicationIsQuitting());
    EXPECT_NE(AlphaManager::Instance(), nullptr);
}
