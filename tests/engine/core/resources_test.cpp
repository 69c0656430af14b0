// Resources by path: typed loads, caching, templates and asynchronous requests.
#include "core_fixture.h"

#include "engine/core/layer_mask.h"
#include "engine/core/resources.h"

using namespace engine;
using coretest::CoreTest;

namespace {
struct TextAsset : Object {
    std::string text;
};
struct OtherAsset : Object {};
}  // namespace

TEST_F(CoreTest, LoadIsTypedAndCached) {
    int builds = 0;
    Resources::Register("texts/hello", [&]() -> AssetPtr {
        ++builds;
        auto t = std::make_shared<TextAsset>();
        t->text = "hi";
        return t;
    });
    auto t = Resources::Load<TextAsset>("texts/hello");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "hi");
    // The same pointer comes back, not an equal copy, and the builder count below confirms it ran
    // once.
    EXPECT_EQ(Resources::Load<TextAsset>("texts/hello"), t);
    EXPECT_EQ(builds, 1);
    // The path exists and its asset is already cached, but asking for it as another type gives
    // null instead of a wrong cast.
    EXPECT_EQ(Resources::Load<OtherAsset>("texts/hello"), nullptr) << "not a T: empty";
    EXPECT_EQ(Resources::Load<TextAsset>("missing"), nullptr);
}

TEST_F(CoreTest, TemplatesAreInactiveAndSurviveLoads) {
    Resources::RegisterTemplate("Thing", [] { return GameObject::Create("Thing"); });
    GameObject* tmpl = Resources::LoadTemplate("Thing");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->activeSelf());
    EXPECT_EQ(tmpl->scene(), SceneManager::DontDestroyOnLoadScene());
    SceneManager::RegisterScene("Empty", [](Scene) {});
    // A plain load replaces the open scenes; the template outlives it because it sits in the
    // DontDestroyOnLoad scene.
    SceneManager::LoadScene("Empty");
    EXPECT_EQ(Resources::LoadTemplate("Thing"), tmpl);
}

TEST_F(CoreTest, LoadAsyncCompletesOnALaterFrame) {
    Resources::Register("a", [] { return std::make_shared<TextAsset>(); });
    Step();
    auto req = Resources::LoadAsync("a");
    auto missing = Resources::LoadAsync("nothing");
    // Even a builder that needs no waiting does not finish the request within the call; the next
    // frame does.
    EXPECT_FALSE(req->isDone());
    Step();
    EXPECT_TRUE(req->isDone());
    EXPECT_TRUE(req->Get<TextAsset>());
    // An unknown path still completes, with a null asset, so code waiting on the request does not
    // hang.
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset, nullptr);
}

TEST(LayerMaskTest, NamesAndMasks) {
    int canvas = LayerMask::NameToLayer("PaintingCanvas");
    ASSERT_GE(canvas, 0);
    EXPECT_EQ(LayerMask::LayerToName(canvas), "PaintingCanvas");
    EXPECT_EQ(LayerMask::NameToLayer("no such layer"), -1);
    // Default is layer 0 and gives the bit 1u, while the unknown name adds no bit. If canvas were
    // 8, the mask would be 256 | 1 = 257.
    EXPECT_EQ(LayerMask::GetMask("Default", "PaintingCanvas", "bogus"), (1u << canvas) | 1u);
    LayerMask::SetLayerName(20, "Custom");
    EXPECT_EQ(LayerMask::NameToLayer("Custom"), 20);
    // Layer names are shared by the whole process, so the custom name must be cleared before other
    // tests run.
    LayerMask::ResetNames();
    EXPECT_EQ(LayerMask::NameToLayer("Custom"), -1);
    EXPECT_EQ(LayerMask::LayerToName(40), "");
}
