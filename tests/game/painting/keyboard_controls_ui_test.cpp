// The on-screen keyboard controls, headless: a tap reads as one pressed frame, a hold
// reads as held and pressed in every frame until toggled off, and closing the panel
// releases every command and shows every button off.
#include <gtest/gtest.h>

#include <vector>

#include "../player/input_fixture.h"
#include "engine/ui/ui_factory.h"
#include "game/painting/keyboard_controls_ui.h"

namespace {

using engine::Color;
using game::ControlBinding;
using game::InputUtil;
using game::KeyboardControlButton;
using game::KeyboardControlsUI;

class KeyboardControlsUITest : public inputtest::InputFixture {
protected:
    // The base fixture is set up first, then the panel is built under a new canvas and opened. The
    // closing Frame lets the opened panel go through one update before a test touches it.
    void SetUp() override {
        InputFixture::SetUp();
        engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("Panel");
        ui = KeyboardControlsUI::Build(canvas->transform());
        ui->ToggleOpen();
        Frame();
    }
    KeyboardControlButton* ButtonFor(const ControlBinding& cb) {
        for (auto& r : ui->buttons)
            if (r->controlBinding == &cb) return r.Get();
        ADD_FAILURE() << cb.id;
        return nullptr;
    }
    KeyboardControlsUI* ui = nullptr;
};

TEST_F(KeyboardControlsUITest, OpensWithEveryButtonInItsPlace) {
    ASSERT_EQ(ui->buttons.size(), 8u);
    EXPECT_TRUE(ui->IsOpen());
    // The panel lists the tap bindings first and the hold bindings after them, and the index in
    // this joined list is also the button's position.
    std::vector<ControlBinding*> order(KeyboardControlsUI::tapBindings.begin(), KeyboardControlsUI::tapBindings.end());
    order.insert(order.end(), KeyboardControlsUI::holdBindings.begin(), KeyboardControlsUI::holdBindings.end());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(ui->buttons[i]->controlBinding, order[i]);
        // Buttons are 90 apart, counted downwards from -25: the second is at -115 and the eighth
        // at -655.
        EXPECT_FLOAT_EQ(ui->buttons[i]->rectT->anchoredPosition.y, -25.0f - 90.0f * static_cast<float>(i));
        EXPECT_EQ(ui->buttons[i]->buttonText->text(), order[i]->Name());
    }
    EXPECT_EQ(ui->buttonContainer->sizeDelta, (engine::Vector2{360, 770}));
    ui->ToggleOpen();
    EXPECT_FALSE(ui->IsOpen());
}

TEST_F(KeyboardControlsUITest, ATapReadsAsExactlyOnePressedFrame) {
    for (ControlBinding* cb : KeyboardControlsUI::tapBindings) {
        ButtonFor(*cb)->button->onClick.Invoke();
        std::vector<bool> pressed, wasPressed;
        // Watches several frames instead of just the next one, so a press that repeats or stays on
        // is counted too.
        for (int i = 0; i < 5; ++i) {
            Frame();
            pressed.push_back(cb->IsPressed());
            wasPressed.push_back(cb->WasPressed());
        }
        int count = 0;
        for (size_t i = 0; i < pressed.size(); ++i) {
            // For a tap, being down and having just gone down must fall on the same frame.
            EXPECT_EQ(pressed[i], wasPressed[i]) << cb->id << " frame " << i;
            count += pressed[i] ? 1 : 0;
        }
        EXPECT_EQ(count, 1) << cb->id;
        EXPECT_FALSE(cb->forceOn) << cb->id;
    }
}

TEST_F(KeyboardControlsUITest, AHoldStaysOnUntilToggledOffAndShowsItself) {
    for (ControlBinding* cb : KeyboardControlsUI::holdBindings) {
        KeyboardControlButton* b = ButtonFor(*cb);
        b->button->onClick.Invoke();
        for (int i = 0; i < 4; ++i) {
            Frame();
            EXPECT_TRUE(cb->IsPressed()) << cb->id << " frame " << i;
            // A held control reports a new press in each frame, unlike a tap, which does so once.
            EXPECT_TRUE(cb->WasPressed()) << cb->id << " frame " << i;
        }
        EXPECT_EQ(b->buttonImage->color, KeyboardControlButton::ON_COLOR);
        // The second click on the same button switches the hold off. The state is read after the
        // next frame.
        b->button->onClick.Invoke();
        Frame();
        EXPECT_FALSE(cb->IsPressed()) << cb->id;
        EXPECT_EQ(b->buttonImage->color, Color::White());
    }
}

TEST_F(KeyboardControlsUITest, ClosingReleasesEverythingIncludingAWaitingTap) {
    // All holds are switched on and one tap is queued, with no Frame before the close, so the tap
    // is still waiting when the panel shuts.
    for (ControlBinding* cb : KeyboardControlsUI::holdBindings) ButtonFor(*cb)->button->onClick.Invoke();
    ButtonFor(InputUtil::FlipCanvas)->button->onClick.Invoke();
    ui->Close();
    EXPECT_FALSE(ui->IsOpen());
    // Runs several frames because a tap left over from before the close could show up later than
    // the first one.
    for (int i = 0; i < 4; ++i) {
        Frame();
        for (ControlBinding* cb : KeyboardControlsUI::holdBindings) EXPECT_FALSE(cb->IsPressed()) << cb->id;
        EXPECT_FALSE(InputUtil::FlipCanvas.IsPressed()) << "a tap from before the close";
    }
    // The buttons are checked after the panel is closed, so that it does not show a stale
    // highlight when opened again.
    for (auto& b : ui->buttons) EXPECT_NE(b->buttonImage->color, KeyboardControlButton::ON_COLOR);
}

}  // namespace
