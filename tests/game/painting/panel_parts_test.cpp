// The painting panel's parts on their own: the yes/no dialog's ordering of its close event
// and its action, the palette's keyboard shade cycling and nearest-colour lookup, and the
// shortcut help text built from the live bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui_factory.h"
#include "game/painting/brush_color_selector.h"
#include "game/painting/extra_drawing_controls_text.h"
#include "game/painting/keyboard_color_selector.h"
#include "game/settings/confirm_modal.h"
#include "game/settings/localizer.h"
#include "tests/game/player/input_fixture.h"

using namespace game;
using engine::Color;
using engine::InputEvent;
using engine::Key;

namespace {

// Exercises the dialog, the colour selector and the help label directly, without a DrawingSystem
// behind them. The fixture adds a screen canvas to the input fixture, and most tests build their
// widget under it and then press buttons, call handlers or feed key events through frames. Results
// are collected in local vectors and counters that the callbacks capture by reference. The
// language is shared static state, so it is reset on both sides of each test; otherwise the
// Spanish loaded by the last test could reach whichever runs next.
class PanelPartsTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        Localizer::Reset();
        canvas = engine::UIFactory::CreateScreenCanvas("Canvas");
    }
    void TearDown() override {
        InputFixture::TearDown();
        Localizer::Reset();
    }
    void Tap(Key key) {
        Frame({InputEvent::KeyDown(key)});
        Frame({InputEvent::KeyUp(key)});
    }
    engine::Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(PanelPartsTest, ConfirmModalRaisesCloseBeforeTheActionAndEachOnce) {
    ConfirmModal* modal = ConfirmModal::Build(canvas->transform());
    std::vector<std::string> calls;
    modal->OnClose.Add([&] { calls.push_back("close"); });

    modal->Open([&] { calls.push_back("action"); }, "Sure?");
    EXPECT_TRUE(modal->IsOpen());
    EXPECT_EQ(modal->confirmText->text(), "Sure?");
    modal->confirmYesButton->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "action"}));
    EXPECT_FALSE(modal->IsOpen());
    // A second click on a closed dialog runs nothing again.
    modal->confirmYesButton->Press();
    // Still two entries, so the press raised no further close event either.
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    modal->Open([&] { calls.push_back("action"); }, "Again?");
    modal->confirmNoButton->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
    // Calling the handler directly bypasses the button, so the close event is raised a second time
    // here. What must not appear is another "action" entry.
    EXPECT_FALSE(modal->IsOpen());
    // The refused action is forgotten: a later yes without a new Open does nothing.
    modal->OnYesClicked();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "close"}));
}

TEST_F(PanelPartsTest, ConfirmModalActionMayOpenTheDialogAgain) {
    ConfirmModal* modal = ConfirmModal::Build(canvas->transform());
    int second = 0;
    // The inner Open runs while the first yes is still being handled. It survives only if the
    // dialog has already closed and let go of the old action by then; closing afterwards would
    // hide the second question or drop its action.
    modal->Open([&] { modal->Open([&] { ++second; }, "Really sure?"); }, "Sure?");
    modal->OnYesClicked();
    EXPECT_TRUE(modal->IsOpen());
    EXPECT_EQ(modal->confirmText->text(), "Really sure?");
    modal->OnYesClicked();
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(modal->IsOpen());
}

TEST_F(PanelPartsTest, ColourKeysStepThroughShadesWithinASecond) {
    const auto& palette = BrushColorSelector::DefaultPalette();
    // Guards the fixed indices 3 and 6 used below.
    ASSERT_EQ(palette.size(), 9u);
    engine::RectTransform* holder = engine::UIFactory::CreateRect(canvas->transform(), "Palette", {0.5f, 0.5f}, {}, {});
    BrushColorSelector* selector = BrushColorSelector::Build(holder->transform(), palette, 80, 64);
    std::vector<Color> picked;
    selector->Setup([&](Color c) { picked.push_back(c); });
    ASSERT_NE(selector->keyboardSelector(), nullptr);
    // The selector is polled by hand after both the press and the release frame. The exact
    // comparison of three picks for three steps below shows that a release picks nothing.
    auto step = [&](Key key) {
        Frame({InputEvent::KeyDown(key)});
        selector->UpdateKCS();
        Frame({InputEvent::KeyUp(key)});
        selector->UpdateKCS();
    };
    const auto& reds = palette[3].shades;
    ASSERT_GE(reds.size(), 3u);
    // Key 4 maps to index 3, and the numpad key continues the same cycle as the digit key.
    step(Key::Digit4);
    step(Key::Digit4);
    step(Key::Numpad4);
    EXPECT_EQ(picked, (std::vector<Color>{reds[0], reds[1], reds[2]}));
    // This relies on the family having exactly three shades; with a fourth, the press would give
    // reds[3] instead.
    step(Key::Digit4);  // wraps to the first shade
    EXPECT_EQ(picked.back(), reds[0]);
    // The last pick was reds[0]. Without a restart the two presses would give reds[1] and reds[2];
    // with one they give reds[0] and reds[1], so the final value tells the cases apart.
    clock->Advance(2.0);
    step(Key::Digit4);  // pause: start over
    step(Key::Digit4);
    EXPECT_EQ(picked.back(), reds[1]);
    // From reds[1] a continued cycle would give reds[2], so reds[0] shows the restart after a
    // single press.
    clock->Advance(2.0);
    step(Key::Digit4);
    EXPECT_EQ(picked.back(), reds[0]);
    // Another family's key starts at that family's first shade even within the second.
    step(Key::Digit7);
    EXPECT_EQ(picked.back(), palette[6].shades[0]);
    // Clicking a swatch sets the colour through the same action.
    selector->colorSquares[1]->button->Press();
    EXPECT_EQ(picked.back(), palette[0].shades[1]);
}

TEST_F(PanelPartsTest, KeyboardSelectorWithAnEmptyFamilyDoesNothing) {
    int calls = 0;
    // Nine families, all empty, followed by the action to call on a pick.
    KeyboardColorSelector kcs({}, {}, {}, {}, {}, {}, {}, {}, {}, [&](Color) { ++calls; });
    kcs.SelectNextInList({});
    EXPECT_EQ(calls, 0);
    // A last colour not in the family starts at the family's first shade.
    kcs.SelectNextInList({Color(1, 0, 0, 1), Color(0.5f, 0, 0, 1)});
    // The clock has not moved since the red pick, so the restart at green comes from red being
    // absent from this list, not from a pause.
    kcs.SelectNextInList({Color(0, 1, 0, 1), Color(0, 0.5f, 0, 1)});
    EXPECT_EQ(kcs.lastSelectedColor, Color(0, 1, 0, 1));
}

TEST_F(PanelPartsTest, NearestPaletteColourBySummedByteDifference) {
    engine::RectTransform* holder = engine::UIFactory::CreateRect(canvas->transform(), "Palette", {0.5f, 0.5f}, {}, {});
    // Channels are compared as bytes and their differences added up. For the sample (150, 20, 0),
    // black is 170 away, white 595, red 50 + 20 = 70 and green 150 + 180 = 330, so red wins.
    std::vector<BrushColorSelector::Family> palette = {
        {"a", {Color(0, 0, 0, 1), Color(1, 1, 1, 1)}},
        {"b", {Color(200 / 255.0f, 0, 0, 1), Color(0, 200 / 255.0f, 0, 1)}},
    };
    BrushColorSelector* selector = BrushColorSelector::Build(holder->transform(), palette, 80, 64);
    struct Case { Color sample; Color expected; };
    const Case cases[] = {
        {Color(10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 0), Color(0, 0, 0, 1)},          // alpha ignored
        {Color(1, 0.9f, 0.95f, 1), Color(1, 1, 1, 1)},
        {Color(150 / 255.0f, 20 / 255.0f, 0, 1), Color(200 / 255.0f, 0, 0, 1)},
        // Equally far (200) from red and green: the earlier swatch wins.
        {Color(150 / 255.0f, 150 / 255.0f, 0, 1), Color(200 / 255.0f, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        Color got = selector->GetNearestColor(c.sample);
        // Comparing as bytes keeps tiny float differences in values such as 200 / 255 from
        // mattering.
        EXPECT_EQ(engine::Color32::FromColor(got), engine::Color32::FromColor(c.expected));
    }
    // Added without Build, this selector has no palette to search and hands the sample back
    // unchanged.
    BrushColorSelector* empty = holder->gameObject()->AddComponent<BrushColorSelector>();
    EXPECT_EQ(empty->GetNearestColor(Color(0.3f, 0.2f, 0.1f, 1)), Color(0.3f, 0.2f, 0.1f, 1));
}

TEST_F(PanelPartsTest, HelpTextFollowsTheBindingsAndTheLanguage) {
    Localizer::LoadLanguage(SupportedLanguage::English);
    std::string text = ExtraDrawingControlsText::GetExtraDrawingControlsText();
    // A reverse search limited to position 0 can match only at the start, so this checks that the
    // text begins with the heading.
    EXPECT_EQ(text.rfind("<size=115%><u>" + Localizer::GetText("extra_drawing_controls") + "</u></size>\n", 0), 0u);
    EXPECT_NE(text.find("F = " + Localizer::GetText("flipcanvas") + "\n"), std::string::npos);
    EXPECT_NE(text.find("M/N = " + Localizer::GetText("rotatecanvas") + "\n"), std::string::npos);
    EXPECT_NE(text.find("shift = " + Localizer::GetText("drawstraightline") + "\n"), std::string::npos);
    EXPECT_NE(text.find("<u>" + Localizer::GetText("in_paint_bucket_mode") + "(G)</u>\n"), std::string::npos);
    EXPECT_NE(text.find("Q = " + Localizer::GetText("shapefill") + "\n"), std::string::npos);
    // The extra 1 covers the closing newline, making this an exact check of the text's ending.
    EXPECT_EQ(text.substr(text.size() - Localizer::GetText("check_controls_page").size() - 1),
              Localizer::GetText("check_controls_page") + "\n");

    // A rebound key shows in the next rebuild, and a language change rebuilds the label.
    engine::TextLabel* label = engine::UIFactory::CreateText(canvas->transform(), "Help", "", {0.5f, 0.5f}, {}, {800, 600});
    auto* help = label->gameObject()->AddComponent<ExtraDrawingControlsText>();
    help->Refresh();
    // Changing the binding alone does not touch the label. Refresh is not called again, so finding
    // K below depends on the language change triggering the rebuild.
    InputUtil::FlipCanvas.keys = {Key::K};
    Localizer::LoadLanguage(SupportedLanguage::Spanish);
    EXPECT_NE(label->text().find("K = " + Localizer::GetText("flipcanvas")), std::string::npos);
    // The literal Spanish word is needed because the check above takes its expected text from the
    // same lookup as the label, and so would not notice a wrong language.
    EXPECT_NE(label->text().find("Voltear"), std::string::npos);
}
