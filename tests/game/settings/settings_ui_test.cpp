// The settings screen as the player uses it: the sliders store what their positions stand
// for (inside the store's ranges), the screen opens in its two forms and closes on Cancel
// running its exit action, restart resets without running it, the language arrows go round
// the six languages, and the graphics page lists each screen size once and keeps the size
// in place when a change is refused. Also draws the screen and the graphics page headless
// into <build>/settings-ui-output/.
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../frame/frame_fixture.h"
#include "tests/support/render_fixture.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_renderer.h"
#include "game/settings/graphics_settings_ui.h"
#include "game/settings/languages_ui.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"
#include "game/settings/settings_ui.h"
#include "game/settings/settings_ui_services.h"

using namespace game;
using engine::DisplayMode;

namespace {

// Gives each test a newly built screen whose Cancel key is the cancelDown flag: a test presses it
// by raising the flag around a Step. The localizer and the resources are reached through static
// calls and outlive a test, so they are cleared on the way in as well as on the way out.
class SettingsUITest : public frametest::FrameTest {
protected:
    // The order matters. The base SetUp comes first because SettingsUIServices::Of needs its
    // engine, and the language table, the cleared instance and the Cancel source are all in place
    // before Build creates the controls.
    void SetUp() override {
        FrameTest::SetUp();
        engine::Resources::Clear();
        Localizer::Reset();
        Localizer::RegisterTableFile(std::filesystem::path(OVERPAINT_SOURCE_DIR) / "assets" / "localization.csv");
        SettingsUI::instance.Reset();
        services = &SettingsUIServices::Of(*engine);
        // Captures the fixture rather than the flag's value, so every call reads cancelDown as it
        // stands in that frame.
        services->cancelPressed = [this] { return cancelDown; };
        ui = SettingsUI::Build();
    }
    // The base goes first, so whatever it takes down still finds the localizer and the resources
    // as the test left them.
    void TearDown() override {
        FrameTest::TearDown();
        Localizer::Reset();
        engine::Resources::Clear();
    }
    // A null component counts as hidden. activeInHierarchy also counts a control as hidden when
    // only one of its parents is switched off.
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    // One frame in which Cancel is (or is not) pressed.
    void CancelFrame(bool down) {
        // The press lasts for exactly this one step. The flag is lowered again afterwards, so a
        // plain Step that follows is a frame without Cancel.
        cancelDown = down;
        Step(1.0 / 60);
        cancelDown = false;
    }
public:
    SettingsUIServices* services = nullptr;
    SettingsUI* ui = nullptr;
    bool cancelDown = false;
};

}  // namespace

TEST_F(SettingsUITest, SlidersStoreWhatTheyStandForWithinTheStoreRanges) {
    struct Case {
        const char* name;
        // Takes the screen as an argument, so the rows can name a slider without holding a pointer
        // into one particular screen.
        engine::Slider* (*slider)(SettingsUI&);
        float position;
        float (*stored)();
        float expected;
    };
    auto look = [](SettingsUI& s) { return s.lookSpeedSlider.Get(); };
    auto reach = [](SettingsUI& s) { return s.interactionDistanceSlider.Get(); };
    auto music = [](SettingsUI& s) { return s.musicVolumeSlider.Get(); };
    auto sfx = [](SettingsUI& s) { return s.sfxVolumeSlider.Get(); };
    // Look speed is 1.75 times the position with a floor of 0.1: position 0.01 would give 0.0175
    // and is stored as 0.1, while 0.5 gives 0.875. Reach is 40 times the position with a floor of
    // 0.01, so 0.5 gives 20. The two volumes are stored as the position itself.
    const Case cases[] = {
        {"look speed at 0 is the slowest allowed", look, 0.0f, SettingsManager::LookSpeed, 0.1f},
        {"look speed just above 0 is still the slowest", look, 0.01f, SettingsManager::LookSpeed, 0.1f},
        {"look speed at 1", look, 1.0f, SettingsManager::LookSpeed, 1.75f},
        {"look speed half way", look, 0.5f, SettingsManager::LookSpeed, 0.875f},
        {"reach at 0 is the store's least", reach, 0.0f, SettingsManager::InteractionDistance, 0.01f},
        {"reach half way", reach, 0.5f, SettingsManager::InteractionDistance, 20.0f},
        {"reach at 1", reach, 1.0f, SettingsManager::InteractionDistance, 40.0f},
        {"music volume", music, 0.25f, SettingsManager::MusicVolume, 0.25f},
        {"effects volume", sfx, 0.0f, SettingsManager::SFXVolume, 0.0f},
    };
    for (const Case& c : cases) {
        engine::Slider* s = c.slider(*ui);
        ASSERT_NE(s, nullptr) << c.name;
        // From another position first, so that the move is a change.
        s->SetValueWithoutNotify(c.position > 0.5f ? 0.2f : 0.8f);
        // SetValue notifies the slider's listeners, and it is through them that the value must
        // reach the store before the next line reads it. The half-way cases arrive here from 0.8,
        // since 0.5 is not above 0.5, and the cases at 1 arrive from 0.2.
        s->SetValue(c.position);
        EXPECT_FLOAT_EQ(c.stored(), c.expected) << c.name;
    }
}

TEST_F(SettingsUITest, ControlsShowTheStoredValuesAndCheckBoxesWriteBack) {
    // Stored before Build, because the controls take their positions while the screen is built.
    // This is the slider mapping run backwards: 1.75 / 1.75 puts look speed at 1, and 10 / 40 puts
    // reach at 0.25.
    SettingsManager::SetLookSpeed(1.75f);
    SettingsManager::SetInteractionDistance(10.0f);
    SettingsManager::SetMusicVolume(0.3f);
    SettingsManager::SetDarkModeEnabled(true);
    SettingsUI* fresh = SettingsUI::Build();
    EXPECT_FLOAT_EQ(fresh->lookSpeedSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->interactionDistanceSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(fresh->musicVolumeSlider->value(), 0.3f);
    EXPECT_TRUE(fresh->darkModeCheckbox->IsChecked());
    // This test has not stored a pen pressure value, so the box shows the default.
    EXPECT_FALSE(fresh->penPressureCheckbox->IsChecked());

    std::vector<bool> darkSwitches;
    // Installed after Build, so the screen has to look the service up when the box changes rather
    // than keep what it found while building. The list must end with a single entry: the dark mode
    // box calls the service once and the pen pressure box not at all.
    services->setDarkMode = [&](bool dark) { darkSwitches.push_back(dark); };
    fresh->darkModeCheckbox->SetIsChecked(false);
    fresh->penPressureCheckbox->SetIsChecked(true);
    EXPECT_FALSE(SettingsManager::DarkModeEnabled());
    EXPECT_TRUE(SettingsManager::PenPressureEnabled());
    EXPECT_EQ(darkSwitches, std::vector<bool>{false}) << "the scene follows the stored mode";
}

TEST_F(SettingsUITest, OpensInItsTwoFormsAndCancelClosesRunningTheExitAction) {
    struct Case {
        bool drawingMode;
        bool restartAndEntrance;
    };
    // Both forms run on the same screen one after the other, so the second round also checks that
    // a screen closed by Cancel can be opened again in the other form.
    for (Case c : {Case{false, true}, Case{true, false}}) {
        // Counted afresh in each round. The exit action holds a reference to this variable, so it
        // must have run, or been dropped, before the round ends.
        int exits = 0;
        ui->Open(c.drawingMode, [&] { ++exits; });
        Step(1.0 / 60);
        EXPECT_TRUE(ui->IsOpen());
        EXPECT_EQ(Shown(ui->restartButton.Get()), c.restartAndEntrance) << c.drawingMode;
        EXPECT_EQ(Shown(ui->returnToEntranceButton.Get()), c.restartAndEntrance) << c.drawingMode;
        // These two buttons stay hidden in both forms, while the pen pressure box is shown in
        // both.
        EXPECT_FALSE(Shown(ui->exitButton.Get()));
        EXPECT_FALSE(Shown(ui->graphicsSettingsButton.Get()));
        EXPECT_TRUE(Shown(ui->penPressureCheckbox.Get()));

        CancelFrame(true);
        EXPECT_FALSE(ui->IsOpen());
        EXPECT_EQ(exits, 1);
        // The mark outlasts the step in which the screen closed, so code that looks at Cancel
        // later in that frame can tell that the press is used up. The next step, which has no
        // press, clears it.
        EXPECT_TRUE(SettingsUI::CancelHandledThisFrame()) << "the press is spent for the opener";
        Step(1.0 / 60);
        EXPECT_FALSE(SettingsUI::CancelHandledThisFrame());
        EXPECT_EQ(exits, 1);
    }
}

TEST_F(SettingsUITest, ThePressThatOpenedTheScreenDoesNotCloseIt) {
    // An opener that reacts to Cancel in its own Update, as the walking player does.
    struct Opener : engine::Component {
        // Set right after AddComponent and before any frame runs, because Update reads it without
        // a null check.
        SettingsUITest* test = nullptr;
        int exits = 0;
        void Update() override {
            // Each condition stops a different mistake on the closing press. If this component
            // updates first, the screen is still open and IsOpen holds it back; if the screen
            // updates first, it is already closed and only CancelHandledThisFrame prevents it from
            // being opened again.
            if (test->cancelDown && !test->ui->IsOpen() && !SettingsUI::CancelHandledThisFrame())
                test->ui->Open(false, [this] { ++exits; });
        }
    };
    auto* opener = engine::GameObject::Create("opener")->AddComponent<Opener>();
    opener->test = this;
    // cancelDown stays true for the whole frame, so a screen that updates after the opener sees
    // the very press that opened it and has to leave it alone.
    CancelFrame(true);
    EXPECT_TRUE(ui->IsOpen());
    Step(1.0 / 60);
    EXPECT_TRUE(ui->IsOpen());
    // Whichever of the two updates first, the closing press does not open it again.
    CancelFrame(true);
    EXPECT_FALSE(ui->IsOpen());
    // The action handed over by the opener ran once, on the close. A second opening in the closing
    // frame would already have failed the check above.
    EXPECT_EQ(opener->exits, 1);
}

TEST_F(SettingsUITest, CloseHidesThePagesButLanguagesAndRestartSkipsTheExitAction) {
    // Opened without an exit action, so the Close further down also has to cope with an empty one.
    ui->Open(false, nullptr);
    ui->creditsButton->onClick.Invoke();
    ui->languagesButton->onClick.Invoke();
    // Switched on directly, because the button that leads to this page is hidden in this form.
    ui->graphicsSettingsUI->gameObject()->SetActive(true);
    std::vector<engine::RectTransform*> seen;
    // Called when the controls page is first opened. The page is opened twice below, yet the list
    // must hold one entry, so the second opening has to reuse what the first one built.
    services->buildControlsPage = [&](engine::RectTransform& page) { seen.push_back(&page); };
    ui->controlsButton->onClick.Invoke();
    ui->closeControlsButton->onClick.Invoke();
    ui->controlsButton->onClick.Invoke();
    EXPECT_EQ(seen, std::vector<engine::RectTransform*>{ui->controlsPanel.Get()}) << "the page is filled once";
    ui->Close();
    // activeSelf reads the page's own flag, which hiding a parent does not change.
    // activeInHierarchy would be false for any page under a hidden screen and so would prove
    // nothing here.
    EXPECT_FALSE(ui->creditsPanel->gameObject()->activeSelf());
    EXPECT_FALSE(ui->controlsPanel->gameObject()->activeSelf());
    EXPECT_FALSE(ui->graphicsSettingsUI->gameObject()->activeSelf());
    EXPECT_TRUE(ui->languagesPanel->gameObject()->activeSelf());

    // Gives a restart that loads this name a scene which builds nothing.
    engine::SceneManager::RegisterScene("MainScene", [](engine::Scene) {});
    int exits = 0;
    int resets = 0;
    services->resetForRestart = [&] { ++resets; };
    ui->Open(false, [&] { ++exits; });
    // Opened again so that restart has a page to hide: it must close the screen as fully as Close
    // does and differ only in leaving the exit action alone.
    ui->creditsButton->onClick.Invoke();
    ui->restartButton->onClick.Invoke();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(ui->IsOpen());
    EXPECT_FALSE(ui->creditsPanel->gameObject()->activeSelf());
}

TEST_F(SettingsUITest, LanguageArrowsGoRoundTheSixLanguages) {
    struct Case {
        SupportedLanguage from;
        int change;
        SupportedLanguage to;
    };
    // English is the first language in the round and UWU the last, so the top two rows cross the
    // ends in both directions. The others move between neighbours.
    const Case cases[] = {
        {SupportedLanguage::UWU, +1, SupportedLanguage::English},
        {SupportedLanguage::English, -1, SupportedLanguage::UWU},
        {SupportedLanguage::English, +1, SupportedLanguage::Spanish},
        {SupportedLanguage::Australian, +1, SupportedLanguage::UWU},
        {SupportedLanguage::Spanish, -1, SupportedLanguage::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguagesUI::Step(c.from, c.change), c.to)
            << SupportedLanguageName(c.from) << " " << c.change;
    }
    // Through the page's own buttons: the choice is loaded, stored and shown.
    auto* page = ui->languagesPanel->gameObject()->GetComponent<LanguagesUI>();
    // The page's component sits on the same object as the languages panel. Without it the lines
    // below would go through a null pointer, so the test stops here.
    ASSERT_NE(page, nullptr);
    // Starts from the last language, so a single press of next has to wrap to English and a single
    // press of previous has to wrap back.
    Localizer::LoadLanguage(SupportedLanguage::UWU);
    page->nextLanguageButton->onClick.Invoke();
    EXPECT_EQ(Localizer::CurrentLanguage(), SupportedLanguage::English);
    EXPECT_EQ(SettingsManager::CurrentLanguage(), SupportedLanguage::English);
    EXPECT_EQ(page->languageText->text(), "English");
    page->prevLanguageButton->onClick.Invoke();
    EXPECT_EQ(Localizer::CurrentLanguage(), SupportedLanguage::UWU);
    EXPECT_EQ(page->languageText->text(), "UWU");
}

TEST(GraphicsResolutions, EachSizeOnceAtItsBestRefreshRateSortedByHeight) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        std::vector<DisplayMode> expected;
    };
    // Two modes are the same size when both width and height match, and the higher rate wins in
    // whichever order they come. In the fourth row 1280 x 720 is listed at 75 and at 60, keeps 75,
    // and moves ahead of the 1080 and 1440 entries.
    const Case cases[] = {
        {"60 then 144", {{1920, 1080, 60}, {1920, 1080, 144}}, {{1920, 1080, 144}}},
        {"144 then 60", {{1920, 1080, 144}, {1920, 1080, 60}}, {{1920, 1080, 144}}},
        {"equal rates keep the first", {{800, 600, 60}, {800, 600, 60}}, {{800, 600, 60}}},
        {"sorted by height",
         {{2560, 1440, 60}, {1280, 720, 75}, {1920, 1080, 60}, {1280, 720, 60}},
         {{1280, 720, 75}, {1920, 1080, 60}, {2560, 1440, 60}}},
        {"same height, different widths stay apart", {{1280, 1024, 60}, {1600, 1024, 60}},
         {{1280, 1024, 60}, {1600, 1024, 60}}},
        {"nothing listed", {}, {}},
    };
    for (const Case& c : cases) {
        auto got = GraphicsSettingsUI::GetUniqueResolutions(c.modes);
        // Stops on a different length, because the loop below uses the same index into both lists.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].width, c.expected[i].width) << c.name << " #" << i;
            EXPECT_EQ(got[i].height, c.expected[i].height) << c.name << " #" << i;
            EXPECT_EQ(got[i].refreshRate, c.expected[i].refreshRate) << c.name << " #" << i;
        }
    }
}

TEST_F(SettingsUITest, GraphicsPageAppliesItsSettingsAndKeepsARefusedSize) {
    // Draws nothing but gives the engine a screen of 1280 x 720, which is where the size shown by
    // the page comes from. It is held until the test ends, since the page keeps changing that
    // screen.
    auto rs = engine::RenderSystem::CreateNull(1280, 720);
    // Built now, so that it reads the screen of this render system.
    SettingsUI* screen = SettingsUI::Build();
    GraphicsSettingsUI* page = screen->graphicsSettingsUI->gameObject()->GetComponent<GraphicsSettingsUI>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->resolutionText->text(), "1280 x 720");
    EXPECT_TRUE(page->vsyncCheckbox->IsChecked());
    EXPECT_TRUE(page->antiAliasingCheckbox->IsChecked());
    EXPECT_FALSE(page->fullScreenCheckbox->IsChecked());

    // Each box must do two things: store the choice and hand it to the engine at once. Switching
    // anti-aliasing off means 0 samples, and switching it on again means MSAA_SAMPLES rather than
    // 1.
    page->vsyncCheckbox->SetIsChecked(false);
    EXPECT_FALSE(SettingsManager::VSyncEnabled());
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
    page->antiAliasingCheckbox->SetIsChecked(false);
    EXPECT_FALSE(SettingsManager::AntiAliasingEnabled());
    EXPECT_EQ(engine::QualitySettings::antiAliasing(), 0);
    page->antiAliasingCheckbox->SetIsChecked(true);
    EXPECT_EQ(engine::QualitySettings::antiAliasing(), GraphicsSettingsUI::MSAA_SAMPLES);
    page->fullScreenCheckbox->SetIsChecked(true);
    EXPECT_EQ(engine::Screen::windowMode(), engine::WindowMode::FullScreenWindow);

    page->SetResolution(1024, 768);
    EXPECT_EQ(engine::Screen::width(), 1024);
    EXPECT_EQ(page->resolutionText->text(), "1024 x 768");
    // The error line stays empty after a size that was accepted, so the text checked below can
    // only come from the refusal.
    EXPECT_TRUE(page->resolutionErrorText->text().empty());
    page->SetResolution(0, 768);  // no display takes this
    EXPECT_EQ(engine::Screen::width(), 1024) << "the previous size stays";
    EXPECT_EQ(page->resolutionText->text(), "1024 x 768");
    // Compared through the localizer, so the check follows the language table instead of one fixed
    // wording.
    EXPECT_EQ(page->resolutionErrorText->text(), Localizer::GetText("resolution_refused"));

    // Stepping goes round the list, which without a window holds the size in place.
    page->uniqResolutions = {{800, 600, 60}, {1024, 768, 60}, {1920, 1080, 60}};
    // Finds the current size in the list and takes its place as the index, here 1 for 1024 x 768.
    // Two presses of next then go to 2 and round to 0, and one press of previous goes from 0 back
    // round to 2.
    page->SetupResolution();
    EXPECT_EQ(page->resolutionIndex, 1);
    page->nextResolutionButton->onClick.Invoke();
    page->nextResolutionButton->onClick.Invoke();
    EXPECT_EQ(page->resolutionIndex, 0);
    EXPECT_EQ(engine::Screen::width(), 800);
    page->prevResolutionButton->onClick.Invoke();
    EXPECT_EQ(page->resolutionIndex, 2);
    EXPECT_EQ(page->resolutionText->text(), "1920 x 1080");
}

// ---- pictures ----

namespace {

// Creates the render system on the first call and keeps it until the program ends; the caller gets
// a pointer it does not own. The result is null where no surfaceless context can be made, and
// later calls do not try again.
engine::RenderSystem* Graphics() {
    static std::unique_ptr<engine::RenderSystem> rs = [] {
        std::string error;
        return engine::RenderSystem::CreateSurfaceless(1920, 1080, &error);
    }();
    return rs.get();
}

void Save(const engine::Texture2D& image, const std::string& name) {
    rendertest::SaveOutputPng(image, "settings-ui-output", name);
}

}  // namespace

TEST_F(SettingsUITest, DrawsTheScreenInEnglishAndJapaneseAndTheGraphicsPage) {
    engine::RenderSystem* graphics = Graphics();
    // A machine without a usable context skips the pictures instead of failing.
    if (!graphics) GTEST_SKIP() << "no GL context";
    engine::UIRenderer::Install();
    engine::GameObject* camGo = engine::GameObject::Create("Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color(0.42f, 0.45f, 0.5f, 1);
    // The renderer and the canvas keep separate sizes, so both are set together; otherwise the
    // layout would be worked out for another shape than the one drawn.
    graphics->SetScreenSize(1920, 1080);
    engine::Canvas::SetScreenSize({1920, 1080});
    // Steps two frames before drawing, so that a change of language, page or size has passed
    // through the updates. ASSERT_NE leaves only this lambda, so a failed capture does not stop
    // the later pictures. No pixels are compared here: the images are for looking at.
    auto shoot = [&](const std::string& name) {
        Step(1.0 / 60, 2);
        graphics->Render();
        auto image = graphics->CaptureScreen();
        ASSERT_NE(image, nullptr);
        Save(*image, name);
    };
    Localizer::LoadLanguage(SupportedLanguage::English);
    ui->Open(false, nullptr);
    shoot("settings-en");
    // The screen stays open during the switch, so the picture shows whether labels already on
    // display follow the language.
    Localizer::LoadLanguage(SupportedLanguage::Japanese);
    shoot("settings-ja");
    Localizer::LoadLanguage(SupportedLanguage::English);
    ui->graphicsSettingsUI->gameObject()->SetActive(true);
    shoot("settings-graphics");
    // The narrow shapes the layout must also fit (left in the output folder only).
    ui->graphicsSettingsUI->gameObject()->SetActive(false);
    // Writing std::tuple with a string literal deduces a plain character pointer, so names of
    // different lengths still give one tuple type and fit in the same list.
    for (auto [w, h, name] : {std::tuple{1440, 1080, "settings-4x3"}, std::tuple{1080, 2340, "settings-portrait"}}) {
        graphics->SetScreenSize(w, h);
        engine::Canvas::SetScreenSize({w, h});
        shoot(name);
    }
}
