// Command bindings: modifiers and their overlaps, forced controls, device paths, and the
// stored override format with its shared "redo" key, revert, and bad stored values
// (whole texts and single members).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "input_fixture.h"

using namespace engine;
using game::ControlBinding;
using game::InputUtil;

namespace {

// Tests command bindings from two sides: injected input read back through the bindings, and
// overrides written to and read from the stored preferences. The bindings are shared static
// objects, so changes made to one last until ResetAll restores the defaults. ResetAll followed by
// LoadControlOverrides stands for a program start, and that order matters, since loading lays the
// stored values over the defaults. Input paths are resolved to buttons of the devices present and
// follow them as they come and go. A stored text that is not a complete JSON object changes
// nothing, while a readable one is taken member by member.
class ControlBindingTest : public inputtest::InputFixture {};

TEST_F(ControlBindingTest, ShiftClickHoldsRunStraightLineAndShiftTogether) {
    // One held Shift serves three readers at once: the plain modifier query, the run command and
    // the modifier of the straight-line command. None of them uses it up for the others.
    Frame({InputEvent::KeyDown(Key::LeftShift), InputEvent::MouseDown(MouseButton::Left)});
    EXPECT_TRUE(InputUtil::ShiftPressed());
    EXPECT_TRUE(InputUtil::ToggleRun.IsPressed());
    EXPECT_TRUE(InputUtil::DrawStraightLine.IsPressed());
    EXPECT_TRUE(InputUtil::LeftMouseButtonDown());
}

TEST_F(ControlBindingTest, ModifiersMustBeHeldButOthersNeedNotBeReleased) {
    struct Case {
        std::vector<Key> held;
        Key pressed;
        std::vector<ControlBinding*> fire;
    };
    // A binding tests the modifiers it asks for and ignores extra ones. Undo wants Control alone,
    // so Ctrl+Shift+Z fires it together with Redo; in the same way R with Shift fires both pattern
    // commands.
    std::vector<Case> cases = {
        {{}, Key::Z, {}},
        {{Key::LeftCtrl}, Key::Z, {&InputUtil::Undo}},
        {{Key::RightMeta}, Key::Z, {&InputUtil::Undo}},  // Command counts as Control
        {{Key::LeftCtrl, Key::RightShift}, Key::Z, {&InputUtil::Undo, &InputUtil::Redo}},
        {{Key::LeftCtrl}, Key::Y, {&InputUtil::Redo2, &InputUtil::InvertPattern}},
        {{}, Key::R, {&InputUtil::NextPattern}},
        {{Key::LeftShift}, Key::R, {&InputUtil::NextPattern, &InputUtil::PrevPattern}},
        {{}, Key::RightBracket, {&InputUtil::BrushSizeUp}},
        {{Key::RightAlt}, Key::RightBracket, {&InputUtil::BrushSizeUp, &InputUtil::ZoomIn}},
        {{Key::LeftShift, Key::LeftAlt}, Key::RightBracket,
         {&InputUtil::BrushSizeUp, &InputUtil::SmoothUp, &InputUtil::ZoomIn}},
    };
    // The whole list is checked in each case, so a command that fires without being expected fails
    // the test as well.
    std::vector<ControlBinding*> watched = {&InputUtil::Undo, &InputUtil::Redo, &InputUtil::Redo2,
                                            &InputUtil::InvertPattern, &InputUtil::NextPattern,
                                            &InputUtil::PrevPattern, &InputUtil::BrushSizeUp,
                                            &InputUtil::SmoothUp, &InputUtil::ZoomIn};
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Modifiers go down in earlier frames and come up after the key, so they are held when it
        // is pressed and the next case starts with nothing down.
        for (Key k : c.held) Frame({InputEvent::KeyDown(k)});
        Frame({InputEvent::KeyDown(c.pressed)});
        for (ControlBinding* b : watched) {
            bool expected = std::find(c.fire.begin(), c.fire.end(), b) != c.fire.end();
            EXPECT_EQ(b->WasPressed(), expected) << "case " << i << " " << b->id;
            EXPECT_EQ(b->IsPressed(), expected) << "case " << i << " " << b->id;
        }
        Frame({InputEvent::KeyUp(c.pressed)});
        for (Key k : c.held) Frame({InputEvent::KeyUp(k)});
    }
}

TEST_F(ControlBindingTest, ReleaseNeedsNoModifier) {
    Frame({InputEvent::KeyDown(Key::LeftCtrl), InputEvent::KeyDown(Key::Z)});
    Frame({InputEvent::KeyUp(Key::LeftCtrl)});
    EXPECT_FALSE(InputUtil::Undo.IsPressed());
    Frame({InputEvent::KeyUp(Key::Z)});
    // Letting go of Control ended the command while Z was still down, yet the release is reported
    // when Z comes up. Code that waits for WasReleased may see it frames after IsPressed turned
    // false.
    EXPECT_TRUE(InputUtil::Undo.WasReleased());
}

TEST_F(ControlBindingTest, ForceOnReadsPressedEveryFrameAndIgnoresModifiers) {
    InputUtil::Undo.forceOn = true;  // needs Ctrl, which is not held
    Frame();
    EXPECT_TRUE(InputUtil::Undo.IsPressed());
    EXPECT_TRUE(InputUtil::Undo.WasPressed());
    Frame();
    // A forced control reports a new press again in the next frame, so code acting on WasPressed
    // runs once per frame while it is on.
    EXPECT_TRUE(InputUtil::Undo.WasPressed());
    EXPECT_FALSE(InputUtil::Undo.WasReleased());
    InputUtil::Undo.forceOn = false;
    // No frame runs in between: the flag is read at the time of the query.
    EXPECT_FALSE(InputUtil::Undo.IsPressed());
}

TEST_F(ControlBindingTest, WithoutKeyboardModifierBindingsAreOffButButtonsStillWork) {
    InputUtil::LoadControlOverrides();
    int pad = Input::AddDevice(InputDeviceKind::Gamepad);
    // Both commands get a pad button, but Undo also wants Control while Jump wants no modifier,
    // which is the difference the removed keyboard brings out.
    InputUtil::Undo.SetInputPaths({"buttonWest"});
    InputUtil::Jump.SetInputPaths({"buttonSouth"});
    Input::RemoveDevice(Input::FirstDevice(InputDeviceKind::Keyboard)->id);
    Frame({InputEvent::GamepadDown(GamepadButton::West, pad), InputEvent::GamepadDown(GamepadButton::South, pad)});
    EXPECT_FALSE(InputUtil::Undo.IsPressed());  // Ctrl cannot be held without a keyboard
    EXPECT_TRUE(InputUtil::Jump.WasPressed());
    EXPECT_FALSE(InputUtil::GetKey(Key::Space));
}

TEST_F(ControlBindingTest, InputPathsFollowDevicesAsTheyComeAndGo) {
    InputUtil::LoadControlOverrides();
    InputUtil::Interact.SetInputPaths({"<Gamepad>/buttonNorth"});
    EXPECT_TRUE(InputUtil::Interact.buttonControls.empty());  // no pad yet: contributes nothing

    int first = Input::AddDevice(InputDeviceKind::Gamepad);
    int second = Input::AddDevice(InputDeviceKind::Gamepad);
    // The path names a kind of device, so each matching pad adds a button, and the list grows
    // without SetInputPaths being called again.
    EXPECT_EQ(InputUtil::Interact.buttonControls.size(), 2u);
    Frame({InputEvent::GamepadDown(GamepadButton::North, second)});
    EXPECT_TRUE(InputUtil::Interact.WasPressed());
    Frame({InputEvent::GamepadUp(GamepadButton::North, second)});
    EXPECT_TRUE(InputUtil::Interact.WasReleased());

    Input::RemoveDevice(first);
    ASSERT_EQ(InputUtil::Interact.buttonControls.size(), 1u);
    // The entry left must belong to the second pad; a button of the removed one would refer to a
    // device that is gone.
    EXPECT_EQ(InputUtil::Interact.buttonControls[0].deviceId, second);
}

TEST_F(ControlBindingTest, BindingsTextNamesKeysThenPaths) {
    EXPECT_EQ(InputUtil::BrushSizeUp.BindingsText(), "]");
    EXPECT_EQ(InputUtil::BrushSizeDown.BindingsText(), "[");
    EXPECT_EQ(InputUtil::Black.BindingsText(), "Digit1 Numpad1");
    EXPECT_EQ(InputUtil::Crouch.BindingsText(), "LeftCtrl RightCtrl LeftMeta RightMeta");
    InputUtil::Interact.SetInputPaths({"buttonSouth", "rightButton"});
    // Keys come first, then the paths as they were set, joined by single spaces; with neither, the
    // text is empty.
    EXPECT_EQ(InputUtil::Interact.BindingsText(), "E buttonSouth rightButton");
    InputUtil::Interact.keys.clear();
    InputUtil::Interact.SetInputPaths({});
    EXPECT_EQ(InputUtil::Interact.BindingsText(), "");
}

TEST_F(ControlBindingTest, DefaultOverrideIsWrittenExactly) {
    InputUtil::FlipCanvas.SaveBindingOverride();
    // Keys are stored as their Key numbers, here 20 for F, so renumbering that enum would change
    // what stored overrides mean.
    EXPECT_EQ(PlayerPrefs::GetString("flipcanvas_control_override"),
              R"({"keys":[20],"inputPaths":[],"shift":false,"control":false,"alt":false})");
    InputUtil::Redo.SetInputPaths({"buttonEast"});
    InputUtil::Redo.SaveBindingOverride();
    EXPECT_EQ(PlayerPrefs::GetString("redo_control_override"),
              R"({"keys":[40],"inputPaths":["buttonEast"],"shift":true,"control":true,"alt":false})");
}

TEST_F(ControlBindingTest, RedoAndRedo2ShareOneStoredOverride) {
    InputUtil::Redo.keys = {Key::K};
    InputUtil::Redo.alt = true;
    // Written under one name for both commands. Redo already has Shift and Control by default, so
    // with Alt the entry holds Ctrl+Shift+Alt+K, and Redo2 takes on the Shift it lacks by default.
    InputUtil::Redo.SaveBindingOverride();
    EXPECT_EQ(InputUtil::Redo2.keys, std::vector<Key>{Key::Y});  // unchanged until the next start

    InputUtil::ResetAll();  // the next start
    InputUtil::LoadControlOverrides();
    for (ControlBinding* b : {&InputUtil::Redo, &InputUtil::Redo2}) {
        EXPECT_EQ(b->keys, std::vector<Key>{Key::K});
        EXPECT_TRUE(b->shift);  // Redo's flags, stored for both
        EXPECT_TRUE(b->control);
        EXPECT_TRUE(b->alt);
    }
    // Reverting either one deletes the shared entry: both are default after the next start.
    InputUtil::Redo2.RevertToOriginalBindings();
    EXPECT_FALSE(PlayerPrefs::HasKey("redo_control_override"));
    InputUtil::ResetAll();
    InputUtil::LoadControlOverrides();
    EXPECT_EQ(InputUtil::Redo.keys, std::vector<Key>{Key::Z});
    EXPECT_EQ(InputUtil::Redo2.keys, std::vector<Key>{Key::Y});
}

TEST_F(ControlBindingTest, RevertRestoresDefaultsAndDeletesTheEntry) {
    ControlBinding& b = InputUtil::FlipCanvas;
    // Everything an override can hold is changed, so that a member the revert forgets would show.
    b.keys = {Key::LeftCtrl, Key::K};
    b.shift = b.control = b.alt = true;
    b.SetInputPaths({"buttonSouth"});
    b.SaveBindingOverride();
    ASSERT_TRUE(PlayerPrefs::HasKey("flipcanvas_control_override"));
    b.RevertToOriginalBindings();
    EXPECT_FALSE(PlayerPrefs::HasKey("flipcanvas_control_override"));
    EXPECT_EQ(b.keys, std::vector<Key>{Key::F});
    EXPECT_FALSE(b.shift || b.control || b.alt);
    EXPECT_TRUE(b.inputPaths.empty());
    EXPECT_TRUE(b.buttonControls.empty());
}

TEST_F(ControlBindingTest, OverridesThatDoNotReadBackAreIgnoredWithAWarning) {
    const char* bad[] = {
        "not json at all",
        R"({"keys":[20],"inputPaths":[])",            // cut short
        R"([20])",                                    // not an object
        "",
    };
    for (const char* text : bad) {
        InputUtil::ResetAll();
        PlayerPrefs::SetString("interact_control_override", text);
        // Created before loading, since it has to be listening when the warning is written.
        LogCapture log;
        InputUtil::LoadControlOverrides();
        EXPECT_EQ(InputUtil::Interact.keys, std::vector<Key>{Key::E}) << text;
        EXPECT_TRUE(InputUtil::Interact.inputPaths.empty()) << text;
        EXPECT_FALSE(InputUtil::Interact.shift) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "interact_control_override")) << text;
    }
    // A good one next to a bad one still applies.
    InputUtil::ResetAll();
    PlayerPrefs::SetString("interact_control_override", "{broken");
    // 36 is V and 1 is Space; the loaded list keeps this order.
    PlayerPrefs::SetString("jump_control_override",
                           R"({"keys":[36,1],"inputPaths":["buttonSouth"],"shift":false,"control":true,"alt":false})");
    InputUtil::LoadControlOverrides();
    EXPECT_EQ(InputUtil::Jump.keys, (std::vector<Key>{Key::V, Key::Space}));
    EXPECT_TRUE(InputUtil::Jump.control);
    EXPECT_EQ(InputUtil::Jump.inputPaths, std::vector<std::string>{"buttonSouth"});
}

// One bad member costs only itself: the valid members of the same override still apply,
// and the member dropped is named in a warning.
TEST_F(ControlBindingTest, InvalidMembersOfAnOverrideAreDroppedAndTheRestApply) {
    struct Case {
        const char* text;
        std::vector<Key> keys;
        std::vector<std::string> inputPaths;
        bool shift, control, alt;
        const char* warning;  // names the member dropped
    };
    // Interact's defaults are E, no paths and no modifiers, and a dropped or absent member falls
    // back to them. With keys [999] and shift true, the unknown key leaves E in place while Shift
    // is still switched on.
    const std::vector<Case> cases{
        {R"({"keys":[999],"inputPaths":[],"shift":false,"control":false,"alt":false})", {Key::E}, {}, false, false,
         false, "unknown key 999"},
        {R"({"keys":[999],"shift":true})", {Key::E}, {}, true, false, false, "unknown key 999"},
        {R"({"keys":[0],"inputPaths":["buttonSouth"]})", {Key::E}, {"buttonSouth"}, false, false, false,
         "unknown key 0"},  // None is no key
        {R"({"keys":[4294967311]})", {Key::E}, {}, false, false, false,
         "unknown key 4294967311"},  // 2^32 + 15: no key, though its low bits are
        {R"({"keys":["K"],"control":true})", {Key::E}, {}, false, true, false, "unknown key \"K\""},
        {R"({"keys":[36],"inputPaths":[7]})", {Key::V}, {}, false, false, false, "input path 7"},
        {R"({"keys":[36],"inputPaths":"buttonSouth"})", {Key::V}, {}, false, false, false, "\"inputPaths\""},
        {R"({"keys":{"a":36},"alt":true})", {Key::E}, {}, false, false, true, "\"keys\" is not an array"},
        {R"({"keys":[36],"shift":"yes"})", {Key::V}, {}, false, false, false, "\"shift\" is not a boolean"},
        {R"({"kees":[36]})", {Key::E}, {}, false, false, false, "unknown member \"kees\""},
        {R"({"kees":[36],"keys":[36],"alt":true})", {Key::V}, {}, false, false, true, "unknown member \"kees\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without the reset, values loaded for the previous row would remain where this one drops
        // or omits a member.
        InputUtil::ResetAll();
        PlayerPrefs::SetString("interact_control_override", c.text);
        LogCapture log;
        InputUtil::LoadControlOverrides();
        EXPECT_EQ(InputUtil::Interact.keys, c.keys);
        EXPECT_EQ(InputUtil::Interact.inputPaths, c.inputPaths);
        EXPECT_EQ(InputUtil::Interact.shift, c.shift);
        EXPECT_EQ(InputUtil::Interact.control, c.control);
        EXPECT_EQ(InputUtil::Interact.alt, c.alt);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        // The stored entry's name belongs in the log too, so that the command affected can be
        // found.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "interact_control_override"));
        // The stored text stays as it was: only a new rebind writes it.
        EXPECT_EQ(PlayerPrefs::GetString("interact_control_override"), c.text);
    }
}

TEST_F(ControlBindingTest, RegistryListsTheRebindableCommandsInOrder) {
    // The size and three positions are pinned, so adding or removing a command means updating this
    // test.
    ASSERT_EQ(InputUtil::allControls.size(), 39u);
    EXPECT_EQ(InputUtil::allControls.front(), &InputUtil::Interact);
    EXPECT_EQ(InputUtil::allControls[8], &InputUtil::Redo2);
    EXPECT_EQ(InputUtil::allControls.back(), &InputUtil::ThrowGrenade);
    // These commands exist as bindings but must stay out of the list of rebindable ones.
    for (ControlBinding* fixed : {&InputUtil::Up, &InputUtil::UISelect, &InputUtil::Neigh}) {
        EXPECT_EQ(std::count(InputUtil::allControls.begin(), InputUtil::allControls.end(), fixed), 0);
    }
    EXPECT_EQ(InputUtil::unbindableControlLocIDs.front(), "mouselook");
    EXPECT_EQ(InputUtil::FlipCanvas.SaveID(), "flipcanvas_control_override");
}

}  // namespace
