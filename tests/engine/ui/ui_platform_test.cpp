// A text field reaches the windowing platform only through the platform hooks: text
// input and its IME rectangle while editing, the clipboard for copy and paste (unless a
// clipboard of its own is installed).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fake_platform_hooks.h"
#include "ui_fixture.h"

using namespace engine;
using testsupport::FakePlatformHooks;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using uitest::KeyDown;
using uitest::Text;

namespace {

const Vector2 CENTRE{0.5f, 0.5f};

class UIPlatformTest : public uitest::UITest {};

TEST_F(UIPlatformTest, EditingAFieldGoesThroughThePlatformHooks) {
    FakePlatformHooks platform;
    UIClipboard::Override({}, {});  // the platform's clipboard rather than the fixture's
    InputField* f = UIFactory::CreateInputField(canvas->transform(), "Name", "Name", CENTRE, {0, 0}, {600, 88});
    Click(Screen({0, 0}));
    ASSERT_TRUE(f->isFocused());
    EXPECT_THAT(platform.calls, Contains("text input start"));
    EXPECT_THAT(platform.calls, Contains(StartsWith("text input rect ")));

    platform.Take();
    Keys({Text("abc"), KeyDown(Key::A, false, true), KeyDown(Key::C, false, true)});
    EXPECT_THAT(platform.calls, Contains("clipboard set abc"));
    EXPECT_EQ(platform.clipboard, "abc");

    platform.clipboard = "xyz";
    Keys({KeyDown(Key::End), KeyDown(Key::V, false, true)});
    EXPECT_EQ(f->text(), "abcxyz");

    platform.Take();
    Keys({KeyDown(Key::Enter)});
    EXPECT_FALSE(f->isFocused());
    EXPECT_THAT(platform.calls, ElementsAre("text input stop"));
}

TEST_F(UIPlatformTest, AnInstalledClipboardKeepsThePlatformOut) {
    FakePlatformHooks platform;
    UIClipboard::UseMemory();
    UIClipboard::Set("mine");
    EXPECT_EQ(UIClipboard::Get(), "mine");
    EXPECT_THAT(platform.calls, IsEmpty());
    EXPECT_EQ(platform.clipboard, "");
}

}  // namespace
