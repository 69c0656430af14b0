// The dialogue panel as built: hidden until a conversation shows it, both views on the
// shown root and wired to its parts, readable text sizes, the option rows clickable one by
// one, the layout fitted to wide and tall screens, and dark mode followed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_style.h"
#include "game/scenes/dialogue_panel_builder.h"
#include "game/settings/dark_mode_follower.h"

namespace {

using namespace engine;
using namespace game;

// Builds a real dialogue panel in the active scene before each test and checks it through a
// running engine. Tests that need the views working switch the root on themselves, then call Step,
// which moves the hand-driven clock and runs frames so that layout and option rows catch up.
// Screen size and touch mode are static and outlive a test, so TearDown puts both back for the
// next one.
class DialoguePanelBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        eng = std::make_unique<Engine>();
        // The fixture only borrows the clock: it keeps the address and never deletes it.
        clock = &Time::UseClock<ManualClock>();
        Canvas::SetScreenSize({1920, 1080});
        panel = BuildDialoguePanel(SceneManager::GetActiveScene());
    }
    void TearDown() override {
        // The engine goes first, so no frame of this test runs with the settings put back below.
        eng.reset();
        Input::SetTouchMode(false);
        Canvas::SetScreenSize({1920, 1080});
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Time moves before the frame runs, so each frame sees a sixtieth of a second gone by.
            clock->Advance(1.0 / 60);
            eng->RunFrame();
        }
    }
    std::unique_ptr<Engine> eng;
    ManualClock* clock = nullptr;
    DialoguePanel panel;
};

TEST_F(DialoguePanelBuilderTest, BuiltHiddenWithBothViewsWiredToItsParts) {
    ASSERT_NE(panel.dialogueUI, nullptr);
    ASSERT_NE(panel.dialogueOptionUI, nullptr);
    EXPECT_FALSE(panel.root->activeSelf()) << "shown by the conversation";
    EXPECT_TRUE(panel.canvas->gameObject()->activeSelf());
    EXPECT_EQ(panel.dialogueUI->gameObject(), panel.root);
    EXPECT_EQ(panel.dialogueOptionUI->gameObject(), panel.root) << "the option view runs while its list is hidden";
    ASSERT_TRUE(panel.dialogueUI->dialogueText);
    ASSERT_TRUE(panel.dialogueUI->dialogueButton);
    EXPECT_GE(panel.dialogueUI->dialogueText->fontSize, UIStyle::MIN_TEXT);
    EXPECT_GE(panel.speakerName->fontSize, UIStyle::MIN_TEXT);
    const DialogueOptionUI& options = *panel.dialogueOptionUI;
    EXPECT_FALSE(options.mainContainer->activeSelf());
    // The next test offers three options and reads label 3 to see it hidden, so four rows are the
    // least that will do.
    ASSERT_GE(options.optionTexts.size(), 4u);
    for (const auto& label : options.optionTexts) {
        ASSERT_TRUE(label);
        EXPECT_GE(label->fontSize, UIStyle::MIN_TEXT);
        // Rows hang directly under mainT, so moving or scaling that one transform carries them
        // all.
        EXPECT_EQ(label->transform()->parent(), options.mainT->transform());
    }
    // The true also searches inactive objects, which matters while the root is still switched off.
    EXPECT_FALSE(panel.canvas->gameObject()->GetComponentsInChildren<game::DarkModeFollower>(true).empty()) << "follows dark mode";
}

TEST_F(DialoguePanelBuilderTest, EachOptionRowChoosesItsOwnOption) {
    panel.root->SetActive(true);
    DialogueOptionUI& options = *panel.dialogueOptionUI;
    std::vector<int> chosen;
    options.RunOptions({{"Tell me more"}, {"Who are you?"}, {"Goodbye"}}, [&](int i) { chosen.push_back(i); });
    Step();
    EXPECT_TRUE(options.mainContainer->activeSelf());
    // Three options fill rows 0 to 2, so row 3 is the first that must stay hidden.
    EXPECT_FALSE(options.optionTexts[3]->gameObject()->activeSelf());
    auto* row = options.optionTexts[2]->GetComponent<Button>();
    ASSERT_NE(row, nullptr);
    row->onClick.Invoke();
    // Comparing the whole list also catches a row that answers twice.
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_FALSE(options.mainContainer->activeSelf());
}

TEST_F(DialoguePanelBuilderTest, TallScreensGetATallerPanelAndCentredOptions) {
    panel.root->SetActive(true);
    Step();
    const float wide = panel.body->sizeDelta.y;
    EXPECT_FLOAT_EQ(panel.dialogueOptionUI->mainT->anchorMin.x, 1) << "at the right on a wide screen";
    Canvas::SetScreenSize({1080, 1920});
    Step();
    EXPECT_GT(panel.body->sizeDelta.y, wide);
    EXPECT_FLOAT_EQ(panel.dialogueOptionUI->mainT->anchorMin.x, 0.5f);
    Canvas::SetScreenSize({1920, 1080});
    Step();
    // Returning to the first size must give the first height again, so the layout may not build on
    // its previous result.
    EXPECT_FLOAT_EQ(panel.body->sizeDelta.y, wide);
}

TEST_F(DialoguePanelBuilderTest, WithTouchControlsEveryOptionRowIsAFullTouchTarget) {
    panel.root->SetActive(true);
    Step();
    Transform* list = panel.dialogueOptionUI->mainT->transform();
    EXPECT_FLOAT_EQ(list->localScale().y * DialogueOptionUI::OPTION_HEIGHT, DialogueOptionUI::OPTION_HEIGHT);
    Input::SetTouchMode(true);
    Step();
    // The row grows through the list's scale; the small slack forgives rounding when the product
    // lands right on the target.
    EXPECT_GE(list->localScale().y * DialogueOptionUI::OPTION_HEIGHT, UIStyle::TOUCH_TARGET - 1e-3f);
    Input::SetTouchMode(false);
    Step();
    EXPECT_FLOAT_EQ(list->localScale().y, 1);
}

}  // namespace
