// The input state reaches the windowing platform only through the platform hooks: each
// call lands in the installed table as it should (window coordinates flipped, the cursor
// hidden with the lock), an empty table makes every call a harmless no-op, and the
// InputSystem installs its backend for its lifetime only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/platform_hooks.h"
#include "tests/support/fake_platform_hooks.h"

using namespace engine;
using testsupport::FakePlatformHooks;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PlatformHooksTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(PlatformHooksTest, InputCallsTheInstalledHooks) {
    struct Case {
        const char* what;
        std::function<void()> before;  // not recorded
        std::function<void()> action;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"text input on", {}, [] { Input::StartTextInput(); }, {"text input start"}},
        {"text input off", [] { Input::StartTextInput(); }, [] { Input::StopTextInput(); }, {"text input stop"}},
        // Bottom-left engine coordinates become top-left window coordinates: 600 - 20 - 30.
        {"IME rectangle", {}, [] { Input::SetTextInputRect(10, 20, 100, 30); }, {"text input rect 10 550 100 30"}},
        {"cursor lock", {}, [] { Input::SetCursorLocked(true); }, {"relative mouse on", "cursor hidden"}},
        {"cursor free", [] { Input::SetCursorLocked(true); }, [] { Input::SetCursorLocked(false); },
         {"relative mouse off", "cursor shown"}},
        {"reset frees a locked pointer", [] { Input::SetCursorLocked(true); }, [] { Input::Reset(); },
         {"relative mouse off"}},
        {"reset leaves a free pointer alone", {}, [] { Input::Reset(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Input::Reset();
        Input::SetScreenSize(800, 600);
        FakePlatformHooks platform;
        if (c.before) c.before();
        platform.Take();
        c.action();
        EXPECT_EQ(platform.Take(), c.calls);
    }
}

TEST_F(PlatformHooksTest, StateFollowsTheCallsEvenWithNoBackend) {
    PlatformHooks previous = PlatformHooks::Install({});
    Input::StartTextInput();
    Input::SetTextInputRect(0, 0, 10, 10);
    EXPECT_TRUE(Input::IsTextInputActive());
    Input::SetCursorLocked(true);
    EXPECT_TRUE(Input::IsCursorLocked());
    Input::Reset();
    EXPECT_FALSE(Input::IsCursorLocked());
    PlatformHooks::SetClipboardText("lost");
    EXPECT_EQ(PlatformHooks::ClipboardText(), "");
    PlatformHooks::Install(std::move(previous));
}

TEST_F(PlatformHooksTest, InputSystemInstallsItsBackendForItsLifetime) {
    FakePlatformHooks platform;
    {
        Engine eng;
        eng.AddSystem<InputSystem>();
        Input::StartTextInput();  // to SDL's backend, which does nothing without video
        EXPECT_THAT(platform.calls, IsEmpty());
    }
    Input::StartTextInput();
    EXPECT_THAT(platform.calls, ElementsAre("text input start"));
}

}  // namespace
