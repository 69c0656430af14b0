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
using ::testing::Not;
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

// What an on-screen keyboard is asked for follows the field: a password masked, a number
// field digits, the return key as the field says (a multi-line field's return key makes a
// new line, so it never reads "next").
TEST_F(UIPlatformTest, TheKeyboardAskedForFollowsTheField) {
    struct Case {
        const char* name;
        InputField::ContentType content;
        InputField::LineType lines;
        TextInputKind::Return returnKey;
        const char* expected;
    };
    using CT = InputField::ContentType;
    using LT = InputField::LineType;
    using R = TextInputKind::Return;
    const Case cases[] = {
        {"plain", CT::Standard, LT::SingleLine, R::Done, "text input start"},
        {"password", CT::Password, LT::SingleLine, R::Done, "text input start masked"},
        {"number", CT::IntegerNumber, LT::SingleLine, R::Done, "text input start digits"},
        {"first of a form", CT::Standard, LT::SingleLine, R::Next, "text input start next"},
        {"last password of a form", CT::Password, LT::SingleLine, R::Go, "text input start masked go"},
        {"multi-line", CT::Standard, LT::MultiLineNewline, R::Next, "text input start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatformHooks platform;
        InputField* f = UIFactory::CreateInputField(canvas->transform(), "Field", "", CENTRE, {0, 0}, {600, 88});
        f->contentType = c.content;
        f->lineType = c.lines;
        f->returnKey = c.returnKey;
        f->ActivateInputField();
        EXPECT_THAT(platform.calls, Contains(c.expected));
        EXPECT_THAT(platform.calls, Not(Contains(::testing::AllOf(StartsWith("text input start"), ::testing::Ne(c.expected)))));
        f->DeactivateInputField();
        Object::DestroyImmediate(f->gameObject());
    }
}

// A phone's keyboard has no Tab: its "next" key is Enter, which submits the field and then
// moves on, so the keyboard stays open for the next field with that field's kind.
TEST_F(UIPlatformTest, ReturnOnANextFieldMovesToTheFollowingField) {
    FakePlatformHooks platform;
    InputField* email = UIFactory::CreateInputField(canvas->transform(), "Email", "", CENTRE, {0, 60}, {600, 88});
    InputField* password = UIFactory::CreateInputField(canvas->transform(), "Password", "", CENTRE, {0, -60}, {600, 88});
    email->returnKey = TextInputKind::Return::Next;
    password->contentType = InputField::ContentType::Password;
    std::vector<std::string> submitted;
    email->onSubmit.Add([&](const std::string& t) { submitted.push_back("email " + t); });
    password->onSubmit.Add([&](const std::string& t) { submitted.push_back("password " + t); });

    Click(Screen({0, 60}));
    ASSERT_TRUE(email->isFocused());
    Keys({Text("me@x.org")});
    platform.Take();
    Keys({KeyDown(Key::Enter)});
    EXPECT_FALSE(email->isFocused());
    EXPECT_TRUE(password->isFocused());
    EXPECT_THAT(platform.Take(), ::testing::IsSupersetOf({"text input stop", "text input start masked"}));

    Keys({Text("pw"), KeyDown(Key::Enter)});
    EXPECT_FALSE(password->isFocused());  // a "done" field ends the form
    EXPECT_THAT(submitted, ElementsAre("email me@x.org", "password pw"));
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
