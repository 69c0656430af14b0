// The controls page, headless, with synthetic key, mouse and pad input: a chord rebinds
// to its key with the held modifiers as flags (stored in the usual override format),
// Escape and leaving the page cancel, a rebind that collects nothing waits, the primary
// mouse button is never collected, the shared "redo" override reaches both redo
// bindings, and checkboxes and reset store or delete the override at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "engine/ui/ui_factory.h"
#include "game/player/controls_ui.h"
#include "input_fixture.h"

using namespace engine;
using game::ControlBinding;
using game::ControlsUI;
using game::InputUtil;
using game::SingleControlUI;

namespace {

// Drives a real settings page through synthetic frames, then checks that three places agree: the
// static bindings in InputUtil, the widgets of the binding's row and the stored preferences. A
// typical test starts a rebind through the row's button, presses keys, releases them and reads the
// result, since it is a release that completes a rebind. The bindings are static and outlive a
// test, so each test leans on the fixture's reset to begin from the defaults.
class ControlsUITest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        // The base set-up resets the world and creates the engine, so it has to come before the
        // devices, the canvas and the call to Frame.
        InputFixture::SetUp();
        Input::AddDevice(InputDeviceKind::Keyboard);
        Input::AddDevice(InputDeviceKind::Mouse);
        Canvas* canvas = UIFactory::CreateScreenCanvas("Settings");
        page = ControlsUI::Build(canvas->transform());
        Frame();
    }
    // The ASSERT macros need a function returning void, so a missing row is reported with EXPECT
    // and the null pointer is still returned.
    SingleControlUI* Row(const ControlBinding& b) {
        SingleControlUI* row = page->RowFor(b);
        EXPECT_NE(row, nullptr) << b.id;
        return row;
    }
    // Invokes the click handler directly, so no mouse event enters the input state as the rebind
    // begins. A failed ASSERT here leaves only this helper; the calling test carries on.
    void StartRebind(const ControlBinding& b) {
        Row(b)->rebindButton->onClick.Invoke();
        ASSERT_TRUE(Row(b)->IsRemapping());
    }
    // Each key gets a frame of its own and stays down until released: {LeftCtrl, K} takes two
    // frames, with Ctrl already held in the second.
    void Press(std::vector<Key> keys) {
        for (Key k : keys) Frame({InputEvent::KeyDown(k)});
    }
    void Release(std::vector<Key> keys) {
        for (Key k : keys) Frame({InputEvent::KeyUp(k)});
    }
    // Text that is not valid JSON makes parse throw, which fails the test instead of yielding an
    // empty value.
    static nlohmann::json Stored(const ControlBinding& b) {
        return nlohmann::json::parse(PlayerPrefs::GetString(b.SaveID()));
    }

    ControlsUI* page = nullptr;
};

TEST_F(ControlsUITest, ListsEveryCommandAndTheFixedControls) {
    // The sizes are asserted because the loops below index the rows by the position of the command
    // in allControls.
    ASSERT_EQ(page->singleControlUIs.size(), InputUtil::allControls.size());
    ASSERT_EQ(page->unbindableControlUIs.size(), InputUtil::unbindableControlLocIDs.size());
    for (size_t i = 0; i < InputUtil::allControls.size(); ++i) {
        SingleControlUI* row = page->singleControlUIs[i].Get();
        // Compares pointers: the row must edit the shared binding itself, not an equal copy, and
        // rows keep the order of allControls.
        EXPECT_EQ(row->cb, InputUtil::allControls[i]);
        EXPECT_EQ(row->bindingsText->text(), InputUtil::allControls[i]->BindingsText());
        EXPECT_FALSE(row->cancelButton->gameObject()->activeSelf());
    }
    // Undo defaults to Ctrl without Shift, so one box on and one off shows that each follows its
    // own flag.
    EXPECT_TRUE(Row(InputUtil::Undo)->ctrlCheckbox->isOn());
    EXPECT_FALSE(Row(InputUtil::Undo)->shiftCheckbox->isOn());
}

TEST_F(ControlsUITest, AChordBindsItsKeyWithTheHeldModifiersAsFlags) {
    struct Case {
        ControlBinding* binding;
        std::vector<Key> pressed;  // in order, held together
        // Letting go of any one key ends the rebind with everything collected so far. In the
        // RightMeta case the modifier goes up first, and K with the control flag is still
        // expected.
        Key releasedFirst;
        std::vector<Key> keys;
        bool shift, control, alt;
    };
    const std::vector<Case> cases = {
        {&InputUtil::FlipCanvas, {Key::LeftCtrl, Key::K}, Key::K, {Key::K}, false, true, false},
        {&InputUtil::FlipCanvas, {Key::RightMeta, Key::K}, Key::RightMeta, {Key::K}, false, true, false},
        {&InputUtil::Jump, {Key::LeftShift, Key::LeftAlt, Key::J}, Key::J, {Key::J}, true, false, true},
        {&InputUtil::Jump, {Key::K, Key::L}, Key::L, {Key::K, Key::L}, false, false, false},
        // A modifier pressed on its own is the key itself.
        {&InputUtil::Crouch, {Key::RightShift}, Key::RightShift, {Key::RightShift}, false, false, false},
        // Flags already set stay set.
        {&InputUtil::Undo, {Key::U}, Key::U, {Key::U}, false, true, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Cases share bindings and flags survive a rebind, so each starts from the defaults.
        // Without this, Jump would keep shift and alt from the J case and the K and L case, which
        // expects no flags, would fail.
        c.binding->RevertToOriginalBindings();
        // The revert changed the binding behind the row's back, so the row has to be redrawn.
        Row(*c.binding)->RefreshUI();
        StartRebind(*c.binding);
        Press(c.pressed);
        EXPECT_TRUE(Row(*c.binding)->IsRemapping()) << "case " << i << ": holding does not finish";
        Release({c.releasedFirst});
        EXPECT_FALSE(Row(*c.binding)->IsRemapping()) << "case " << i;
        EXPECT_EQ(c.binding->keys, c.keys) << "case " << i;
        EXPECT_EQ(c.binding->shift, c.shift) << "case " << i;
        EXPECT_EQ(c.binding->control, c.control) << "case " << i;
        EXPECT_EQ(c.binding->alt, c.alt) << "case " << i;
        EXPECT_EQ(PlayerPrefs::GetString(c.binding->SaveID()), c.binding->ToJson()) << "case " << i;
        EXPECT_EQ(Row(*c.binding)->bindingsText->text(), c.binding->BindingsText()) << "case " << i;
        EXPECT_EQ(Row(*c.binding)->ctrlCheckbox->isOn(), c.control) << "case " << i;
        // Lets go of the rest of the chord; a key still held would reach into the next case.
        for (Key k : c.pressed)
            if (k != c.releasedFirst) Release({k});
    }
}

TEST_F(ControlsUITest, CtrlKFlipsOnlyWithCtrlAndIsStoredInTheOverrideFormat) {
    StartRebind(InputUtil::FlipCanvas);
    Press({Key::LeftCtrl, Key::K});
    // K going up completes the rebind, so Ctrl's release one frame later arrives when nothing is
    // being collected.
    Release({Key::K, Key::LeftCtrl});
    nlohmann::json stored = Stored(InputUtil::FlipCanvas);
    // Comparing parsed values makes member order and spacing irrelevant; keys are stored as their
    // numeric codes.
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"keys":[)" + std::to_string(static_cast<int>(Key::K)) +
                                            R"(],"inputPaths":[],"shift":false,"control":true,"alt":false})"));
    // Spelled out rather than taken from SaveID(), so a change of the preference name, which would
    // orphan stored overrides, is noticed.
    EXPECT_TRUE(PlayerPrefs::HasKey("flipcanvas_control_override"));

    Frame({InputEvent::KeyDown(Key::LeftCtrl)});
    EXPECT_FALSE(InputUtil::FlipCanvas.IsPressed()) << "Ctrl alone is no binding";
    Frame({InputEvent::KeyDown(Key::K)});
    EXPECT_TRUE(InputUtil::FlipCanvas.WasPressed());
    // Ctrl must be up as well before K is tried alone, or the chord would still be complete.
    Release({Key::K, Key::LeftCtrl});
    Frame({InputEvent::KeyDown(Key::K)});
    EXPECT_FALSE(InputUtil::FlipCanvas.IsPressed()) << "K needs Ctrl";
    Release({Key::K});
}

TEST_F(ControlsUITest, EscapeCancelsAndIsNotCollected) {
    StartRebind(InputUtil::FlipCanvas);
    // K is collected and still held when Escape arrives, so the cancel has something to throw
    // away.
    Press({Key::K});
    Frame({InputEvent::KeyDown(Key::Escape)});
    EXPECT_FALSE(Row(InputUtil::FlipCanvas)->IsRemapping());
    // The row has already stopped remapping, yet the cancel stays claimed for this frame so that
    // the same Escape does not also act elsewhere. It is released again once later frames have
    // run.
    EXPECT_TRUE(SingleControlUI::ConsumesCancel()) << "the Escape belongs to the page in its frame";
    Release({Key::Escape, Key::K});
    EXPECT_FALSE(SingleControlUI::ConsumesCancel());
    EXPECT_EQ(InputUtil::FlipCanvas.keys, std::vector<Key>{Key::F});
    EXPECT_FALSE(PlayerPrefs::HasKey(InputUtil::FlipCanvas.SaveID()));
    EXPECT_EQ(Row(InputUtil::FlipCanvas)->bindingsText->text(), "F");
    EXPECT_TRUE(Row(InputUtil::FlipCanvas)->rebindButton->gameObject()->activeSelf());

    // Keys of the cancelled attempt do not carry over into the next.
    StartRebind(InputUtil::Jump);
    EXPECT_TRUE(Row(InputUtil::Jump)->ActiveKeys().empty());
    Press({Key::L});
    Release({Key::L});
    EXPECT_EQ(InputUtil::Jump.keys, std::vector<Key>{Key::L});
}

TEST_F(ControlsUITest, LeavingThePageCancelsTheRebind) {
    StartRebind(InputUtil::FlipCanvas);
    Press({Key::LeftCtrl, Key::K});
    // No frame runs between this and the checks, so deactivating the page must itself cancel the
    // rebind rather than wait for an update.
    page->gameObject()->SetActive(false);
    EXPECT_FALSE(Row(InputUtil::FlipCanvas)->IsRemapping());
    EXPECT_FALSE(SingleControlUI::ConsumesCancel());
    // These releases would have completed the rebind; after the cancel they must change neither
    // the keys nor the control flag.
    Release({Key::K, Key::LeftCtrl});
    EXPECT_EQ(InputUtil::FlipCanvas.keys, std::vector<Key>{Key::F});
    EXPECT_FALSE(InputUtil::FlipCanvas.control);
    EXPECT_FALSE(PlayerPrefs::HasKey(InputUtil::FlipCanvas.SaveID()));

    // Back on the page, the row is idle and a key pressed binds nothing.
    page->gameObject()->SetActive(true);
    Press({Key::K});
    Release({Key::K});
    EXPECT_EQ(InputUtil::FlipCanvas.keys, std::vector<Key>{Key::F});
}

TEST_F(ControlsUITest, ARebindThatCollectsNothingWaitsAndThePrimaryButtonIsNeverBound) {
    StartRebind(InputUtil::Interact);
    // Each click includes a release, which would end a rebind that had collected something; with
    // an empty collection it must go on waiting.
    for (int i = 0; i < 3; ++i) {
        Frame({InputEvent::MouseDown(MouseButton::Left)});
        Frame({InputEvent::MouseUp(MouseButton::Left)});
    }
    // Thirty frames of 1/60 s are half a second without input, so the wait does not run out in
    // that time either.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(Row(InputUtil::Interact)->IsRemapping());
    EXPECT_TRUE(Row(InputUtil::Interact)->ActiveButtons().empty());

    Frame({InputEvent::MouseDown(MouseButton::Right)});
    EXPECT_TRUE(Row(InputUtil::Interact)->IsRemapping());
    Frame({InputEvent::MouseUp(MouseButton::Right)});
    EXPECT_FALSE(Row(InputUtil::Interact)->IsRemapping());
    // A mouse button is kept as a path in inputPaths, so a rebind made with it alone leaves the
    // key list empty.
    EXPECT_TRUE(InputUtil::Interact.keys.empty());
    EXPECT_EQ(InputUtil::Interact.inputPaths, std::vector<std::string>{"rightButton"});
    // Pressing the button again shows that the stored name leads back to the real control.
    Frame({InputEvent::MouseDown(MouseButton::Right)});
    EXPECT_TRUE(InputUtil::Interact.WasPressed());
    Frame({InputEvent::MouseUp(MouseButton::Right)});
}

TEST_F(ControlsUITest, APadButtonIsStoredByItsControlName) {
    // The returned id ties the events below to this pad.
    int pad = Input::AddDevice(InputDeviceKind::Gamepad);
    StartRebind(InputUtil::Jump);
    Frame({InputEvent::GamepadDown(GamepadButton::South, pad)});
    Frame({InputEvent::GamepadUp(GamepadButton::South, pad)});
    EXPECT_EQ(InputUtil::Jump.inputPaths, std::vector<std::string>{"buttonSouth"});
    EXPECT_EQ(Stored(InputUtil::Jump)["inputPaths"], nlohmann::json::array({"buttonSouth"}));
}

TEST_F(ControlsUITest, TheSharedRedoOverrideReachesBothRedoBindings) {
    StartRebind(InputUtil::Redo);
    // Only Alt and U are pressed; Redo's own Ctrl and Shift flags remain, giving Ctrl+Shift+Alt+U.
    Press({Key::LeftAlt, Key::U});
    Release({Key::U, Key::LeftAlt});
    EXPECT_TRUE(PlayerPrefs::HasKey("redo_control_override"));
    // The next start: defaults, then the stored overrides.
    InputUtil::ResetAll();
    // ResetAll restores the bindings in memory but leaves the stored overrides, so loading can
    // apply the one entry to both bindings.
    InputUtil::LoadControlOverrides();
    for (ControlBinding* b : {&InputUtil::Redo, &InputUtil::Redo2}) {
        EXPECT_EQ(b->keys, std::vector<Key>{Key::U}) << b->id;
        EXPECT_TRUE(b->alt) << b->id;
        EXPECT_TRUE(b->control) << b->id << ": Redo's Ctrl was kept";
        EXPECT_TRUE(b->shift) << b->id << ": Redo's Shift was kept";
    }

    // Resetting either row deletes the one override for both.
    Row(InputUtil::Redo2)->ResetControlBinding();
    EXPECT_FALSE(PlayerPrefs::HasKey("redo_control_override"));
    // A second simulated start: with the entry gone, the two bindings go back to their separate
    // defaults, Z and Y.
    InputUtil::ResetAll();
    InputUtil::LoadControlOverrides();
    EXPECT_EQ(InputUtil::Redo.keys, std::vector<Key>{Key::Z});
    EXPECT_EQ(InputUtil::Redo2.keys, std::vector<Key>{Key::Y});
}

TEST_F(ControlsUITest, CheckboxesStoreAtOnceAndResetRestoresTheDefaults) {
    SingleControlUI* row = Row(InputUtil::FlipCanvas);
    // SetIsOn alone triggers the change handler, so binding and store are updated without a frame
    // or a confirming step.
    row->shiftCheckbox->SetIsOn(true);
    EXPECT_TRUE(InputUtil::FlipCanvas.shift);
    EXPECT_TRUE(Stored(InputUtil::FlipCanvas)["shift"].get<bool>());
    row->altCheckbox->SetIsOn(true);
    EXPECT_TRUE(Stored(InputUtil::FlipCanvas)["alt"].get<bool>());

    row->resetButton->onClick.Invoke();
    EXPECT_FALSE(InputUtil::FlipCanvas.shift);
    EXPECT_FALSE(InputUtil::FlipCanvas.alt);
    EXPECT_FALSE(row->shiftCheckbox->isOn());
    EXPECT_FALSE(PlayerPrefs::HasKey(InputUtil::FlipCanvas.SaveID()));

    StartRebind(InputUtil::Jump);
    Press({Key::K});
    Release({Key::K});
    // Resets through the page rather than a row, and must delete the override that the rebind has
    // just stored.
    page->ResetAll();
    EXPECT_EQ(InputUtil::Jump.keys, std::vector<Key>{Key::Space});
    EXPECT_FALSE(PlayerPrefs::HasKey(InputUtil::Jump.SaveID()));
}

}  // namespace
