// Scene names and the active-scene helper.
#include "frame_fixture.h"

#include "engine/core/scene_manager.h"
#include "game/frame/scene_helper.h"
#include "game/frame/scenes.h"

using namespace engine;
using frametest::FrameTest;
using game::Scenes;
using game::ScenesExtensions;

// Checks the text for known and unknown scene numbers, then loads scenes by name and asks
// SceneHelper which one is active.
TEST(ScenesExtensionsTest, NamesAndUnknownNumbers) {
    EXPECT_EQ(ScenesExtensions::Name(Scenes::MAIN_SCENE), "MainScene");
    EXPECT_EQ(ScenesExtensions::Name(Scenes::TOP_RATED_SCENE), "TopRatedScene");
    // Numbers without a scene get a fixed text instead of failing.
    for (int n : {-1, 2, 99}) EXPECT_EQ(ScenesExtensions::Name(n), "Scene Not Found");
}

TEST_F(FrameTest, SceneHelperReadsTheActiveScene) {
    SceneManager::RegisterScene("MainScene", [](Scene) {});
    SceneManager::RegisterScene("TopRatedScene", [](Scene) {});
    // Registering a scene does not load it, so the main scene is not active yet.
    EXPECT_FALSE(game::SceneHelper::InMainScene());
    SceneManager::LoadScene("MainScene");
    EXPECT_EQ(game::SceneHelper::CurrentSceneName(), "MainScene");
    EXPECT_TRUE(game::SceneHelper::InMainScene());
    SceneManager::LoadScene("TopRatedScene");
    EXPECT_FALSE(game::SceneHelper::InMainScene());
}
