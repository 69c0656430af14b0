// The resource cache: absent results, types, templates and merged asynchronous loads.
#include "frame_fixture.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"

using namespace engine;
using frametest::FrameTest;
using game::ResourceManager;

namespace {
// Loads assets and templates through ResourceManager from loaders that the tests register with
// Resources. Where it matters how often the store is asked, the loader counts its own calls, which
// tells a cached answer from a fresh load. The fixture empties the cache around each test.
// Synchronous loads answer in the call, while an asynchronous load of an uncached path needs
// frames from Step() before its callbacks run.
struct Clip : Object {};
struct Sprite : Object {};
struct Bubble : Clonable<Bubble> {};
}  // namespace

TEST_F(FrameTest, MissingResourceIsRetriedUnlessNullsAreCached) {
    int calls = 0;
    // The path is registered but its loader yields null, so `calls` shows each time the store is
    // really asked.
    Resources::Register("Sounds/none", [&]() -> AssetPtr {
        ++calls;
        return nullptr;
    });
    EXPECT_EQ(ResourceManager::LoadResource<Clip>("Sounds/none"), nullptr);
    EXPECT_EQ(ResourceManager::LoadResource<Clip>("Sounds/none"), nullptr);
    EXPECT_EQ(calls, 2) << "an absent result is retried by default";
    // The absence has an entry of its own; a default load finds it but asks the store again.
    EXPECT_TRUE(ResourceManager::IsCached("Sounds/none"));
    // With true as the second argument the cached absence is accepted as the answer, so the count
    // stays at 2.
    EXPECT_EQ(ResourceManager::LoadResource<Clip>("Sounds/none", true), nullptr);
    EXPECT_EQ(calls, 2) << "trusted absent results do not touch the store";

    // A path that appears in the store later is found on retry...
    EXPECT_EQ(ResourceManager::LoadResource<Clip>("Sounds/late"), nullptr);
    Resources::Register("Sounds/late", [] { return std::make_shared<Clip>(); });
    EXPECT_NE(ResourceManager::LoadResource<Clip>("Sounds/late"), nullptr);
    // ...but not when absent results are trusted.
    EXPECT_EQ(ResourceManager::LoadResource<Clip>("Sounds/later", true), nullptr);
    Resources::Register("Sounds/later", [] { return std::make_shared<Clip>(); });
    // The store could now supply the clip, but the absence cached two lines up answers first.
    EXPECT_EQ(ResourceManager::LoadResource<Clip>("Sounds/later", true), nullptr);
    // Without the flag the same entry is retried, and this time the clip is found.
    EXPECT_NE(ResourceManager::LoadResource<Clip>("Sounds/later"), nullptr);
}

TEST_F(FrameTest, CacheIsKeyedByPathAlone) {
    Resources::Register("thing", [] { return std::make_shared<Clip>(); });
    auto clip = ResourceManager::LoadResource<Clip>("thing");
    ASSERT_TRUE(clip);
    // The one entry for this path holds a Clip, so asking for a Sprite gives null, while the
    // untyped load below still returns the clip.
    EXPECT_EQ(ResourceManager::LoadResource<Sprite>("thing"), nullptr);
    EXPECT_EQ(ResourceManager::LoadResource("thing"), clip);
}

TEST_F(FrameTest, InstantiateTemplateTakesTheComponentOrDestroysTheClone) {
    Resources::RegisterTemplate("SpeechBubble", [] {
        GameObject* go = GameObject::Create("SpeechBubble");
        go->AddComponent<Bubble>();
        return go;
    });
    Resources::RegisterTemplate("Plain", [] { return GameObject::Create("Plain"); });

    Bubble* b = ResourceManager::InstantiateTemplate<Bubble>("SpeechBubble", Vector3{1, 2, 3});
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->transform()->position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(ResourceManager::InstantiateTemplate("Missing", Vector3{}), nullptr);

    // Loading the template before counting keeps whatever the load itself creates out of the
    // difference, leaving just the clone to account for.
    ASSERT_NE(ResourceManager::LoadTemplate("Plain"), nullptr);
    size_t before = detail::AllObjects().size();
    EXPECT_EQ(ResourceManager::InstantiateTemplate<Bubble>("Plain", Vector3{}), nullptr);
    // Destroy takes effect when a frame runs, so the count is compared after a step.
    Step();
    EXPECT_EQ(detail::AllObjects().size(), before) << "the clone without the component is destroyed";
}

TEST_F(FrameTest, OverlappingAsyncLoadsShareOneStoreLoad) {
    int calls = 0;
    Resources::Register("Sounds/blip", [&]() -> AssetPtr {
        ++calls;
        return std::make_shared<Clip>();
    });
    ResourceManager* rm = ResourceManager::Instance();
    std::vector<std::pair<int, AssetPtr>> got;
    rm->LoadResourceAsync("Sounds/blip", [&](AssetPtr a) { got.push_back({1, a}); });
    rm->LoadResourceAsync("Sounds/blip", [&](AssetPtr a) { got.push_back({2, a}); });
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(ResourceManager::HasPendingActions("Sounds/blip"));
    Step(0.1, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[1].first, 2);
    EXPECT_TRUE(got[0].second);
    // Both callbacks get the same asset, not two equal ones, and they run in the order of the
    // requests.
    EXPECT_EQ(got[0].second, got[1].second);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ResourceManager::HasPendingActions("Sounds/blip"));

    // A cached path answers at once, in the same call.
    bool immediate = false;
    rm->LoadResourceAsync("Sounds/blip", [&](AssetPtr a) { immediate = a == got[0].second; });
    // No Step() comes between the request and this check, so the callback must have run inside the
    // call.
    EXPECT_TRUE(immediate);
}

TEST_F(FrameTest, MissingAsyncLoadLogsAndCachesTheAbsence) {
    LogCapture log;
    ResourceManager* rm = ResourceManager::Instance();
    int answers = 0;
    // Null adds 1 and an asset would add 100, so the sum shows both how many answers came and of
    // which kind.
    rm->LoadResourceAsync("Sounds/ghost", [&](AssetPtr a) { answers += a ? 100 : 1; });
    // The error is logged during the request, before any frame has run.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find: Sounds/ghost"));
    Step(0.1, 2);
    EXPECT_EQ(answers, 1);
    rm->LoadResourceAsync("Sounds/ghost", [&](AssetPtr a) { answers += a ? 100 : 1; });
    EXPECT_EQ(answers, 2) << "the cached absence answers at once";
    // The second request was answered from the cache and logged nothing more.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}
