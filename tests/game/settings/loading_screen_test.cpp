// Scene changes behind the loading screen and the opening fade, in light and dark mode.
#include "../frame/frame_fixture.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "game/frame/cull_when_far_from_player_manager.h"
#include "game/settings/fade_in_canvas.h"
#include "game/settings/loading_screen.h"
#include "game/settings/settings_manager.h"

using namespace engine;
using frametest::FrameTest;
using game::LoadingScreen;
using game::ScreenOverlay;

namespace {
class LoadingScreenTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        SceneManager::RegisterScene("MainScene", [](Scene) { GameObject::Create("main-thing"); });
        SceneManager::RegisterScene("TopRatedScene", [](Scene) { GameObject::Create("top-thing"); });
        SceneManager::LoadScene("MainScene");
        LoadingScreen::instance.Reset();
    }
    ScreenOverlay* Overlay() { return LoadingScreen::instance ? LoadingScreen::instance->mainImage.Get() : nullptr; }
};
}  // namespace

TEST_F(LoadingScreenTest, FadesInActivatesWaitsAndFadesOut) {
    // A portal starts the change from its Update; frames of 1/8 s keep the sums exact.
    struct Portal : Component {
        void Update() override {
            LoadingScreen::LoadScene("TopRatedScene");
            SetEnabled(false);
        }
    };
    GameObject::Create("portal")->AddComponent<Portal>();
    Step(0.125);  // the first fade step: this frame's time counts
    ASSERT_TRUE(LoadingScreen::instance);
    ScreenOverlay* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->enabled());
    EXPECT_GT(overlay->color().a, 0.0f);
    EXPECT_EQ(LoadingScreen::instance->gameObject()->scene(), SceneManager::DontDestroyOnLoadScene());

    // The last of these frames takes progress to 1.25, which must not dip below opaque.
    float lastAlpha = overlay->color().a;
    for (int i = 0; i < 4; ++i) {
        Step(0.125);
        EXPECT_GE(overlay->color().a, lastAlpha) << "frame " << i;
        lastAlpha = overlay->color().a;
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainScene");
    }
    EXPECT_EQ(overlay->color().a, 1.0f);
    EXPECT_EQ(overlay->color().r, 1.0f) << "white without dark mode";
    Step(0.125);  // progress above 1 seen: the end colour, and the culling mode for the target
    EXPECT_EQ(game::CullWhenFarFromPlayerManager::Instance()->Group().boundingDistances(),
              (std::vector<float>{87.0f}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainScene");
    Step(0.125);  // activation allowed, applied at the end of this frame
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "TopRatedScene");
    EXPECT_TRUE(GameObject::Find("top-thing"));
    EXPECT_EQ(GameObject::Find("main-thing"), nullptr);

    Step(0.125, 6);  // a frame, then the 0.75 s pause
    EXPECT_EQ(overlay->color().a, 1.0f);
    EXPECT_TRUE(LoadingScreen::instance->IsLoading());
    Step(0.125);
    EXPECT_LT(overlay->color().a, 1.0f);
    Step(0.125, 5);  // fade out
    EXPECT_EQ(overlay->color().a, 0.0f);
    EXPECT_FALSE(overlay->enabled());
    EXPECT_FALSE(LoadingScreen::instance->IsLoading());
}

TEST_F(LoadingScreenTest, ASecondChangeWhileOneRunsIsRefused) {
    LogCapture log;
    LoadingScreen::LoadScene("TopRatedScene");
    LoadingScreen::LoadScene("MainScene");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tried loading while load already in progress"));
    Step(0.1, 40);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "TopRatedScene");
    EXPECT_TRUE(GameObject::Find("top-thing"));
    // Done: the next change is accepted, back to the main-scene culling distance.
    LoadingScreen::LoadScene("MainScene");
    Step(0.1, 40);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainScene");
    EXPECT_EQ(game::CullWhenFarFromPlayerManager::Instance()->Group().boundingDistances(),
              (std::vector<float>{76.0f}));
}

TEST_F(LoadingScreenTest, DarkModeMakesBothOverlaysBlack) {
    game::SettingsManager::SetDarkModeEnabled(true);
    LoadingScreen::LoadScene("TopRatedScene");
    Step(0.1, 7);
    EXPECT_EQ(Overlay()->color(), Color::Black());

    GameObject* fade = GameObject::Create("fade");
    fade->AddComponent<ScreenOverlay>();
    auto* canvas = fade->AddComponent<game::FadeInCanvas>();
    EXPECT_EQ(canvas->mainImage->color(), Color::Black());
    game::SettingsManager::SetDarkModeEnabled(false);
}

TEST_F(FrameTest, FadeInWaitsThenFadesInRealTimeAndRemovesItself) {
    GameObject* fade = GameObject::Create("fade");
    ScreenOverlay* overlay = fade->AddComponent<ScreenOverlay>(Color(0.2f, 0.2f, 0.2f, 0.3f));
    fade->AddComponent<game::FadeInCanvas>();
    Ref<GameObject> alive(fade);
    EXPECT_EQ(overlay->color(), Color::White());
    Step(0.1, 7);  // the 0.7 s of game time
    EXPECT_EQ(overlay->color().a, 1.0f);
    Step(0.1, 2);
    EXPECT_LT(overlay->color().a, 1.0f);
    Time::SetTimeScale(0.0f);  // the fade itself runs on real time
    Step(0.1, 8);
    EXPECT_GT(overlay->color().a, 0.0f);
    EXPECT_TRUE(alive);
    Step(0.1, 8);
    EXPECT_FALSE(alive);
}
