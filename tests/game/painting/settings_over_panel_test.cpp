// The settings screen over the painting panel, driven by keys: the pause key suspends
// painting and opens the screen in its painting form, and the Cancel press that closes the
// screen resumes painting without also cancelling the painting behind it.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_ui.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_ui.h"
#include "game/settings/settings_ui_services.h"
#include "tests/game/player/input_fixture.h"

using namespace game;
using engine::InputEvent;
using engine::Key;

namespace {

class SettingsOverPanelTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        Localizer::Reset();
        SettingsUI::instance.Reset();
        SettingsUIServices::Of(*eng).cancelPressed = [] { return InputUtil::Cancel.WasPressed(); };
    }
    // Objects update in the order they were made, so the screen is made before or after
    // the panel to try both orders of the two Updates.
    void Build(bool settingsFirst) {
        if (settingsFirst) settings = SettingsUI::Build();
        engine::GameObject* go = engine::GameObject::Create("DrawingSystem");
        ds = go->AddComponent<DrawingSystem>();
        ui = DrawingUI::Build(ds, nullptr);
        ui->RefreshDisplay(true);
        ds->SetInDrawingMode(true);
        if (!settingsFirst) settings = SettingsUI::Build();
    }
    void TearDown() override {
        InputFixture::TearDown();
        Localizer::Reset();
    }
    void Press(Key key) {
        Frame({InputEvent::KeyDown(key)});
        Frame({InputEvent::KeyUp(key)});
    }
    DrawingSystem* ds = nullptr;
    DrawingUI* ui = nullptr;
    SettingsUI* settings = nullptr;
};

}  // namespace

TEST_F(SettingsOverPanelTest, OneCancelPressClosesTheScreenAndNothingElseWithTheScreenFirst) {
    Build(true);
    Press(Key::P);
    ASSERT_TRUE(settings->IsOpen());
    EXPECT_FALSE(ds->InDrawingMode()) << "painting is suspended under the screen";
    EXPECT_FALSE(settings->restartButton->gameObject()->activeSelf());
    EXPECT_FALSE(settings->returnToEntranceButton->gameObject()->activeSelf());

    Press(Key::Escape);
    EXPECT_FALSE(settings->IsOpen());
    EXPECT_TRUE(ds->InDrawingMode()) << "painting resumes and is not cancelled";
    EXPECT_FALSE(ui->confirmModal->IsOpen());

    // The next press is the panel's again: with nothing painted it leaves at once.
    Press(Key::Escape);
    EXPECT_FALSE(ds->InDrawingMode());
}

TEST_F(SettingsOverPanelTest, OneCancelPressClosesTheScreenAndNothingElseWithThePanelFirst) {
    Build(false);
    Press(Key::P);
    ASSERT_TRUE(settings->IsOpen());
    Press(Key::Escape);
    EXPECT_FALSE(settings->IsOpen());
    EXPECT_TRUE(ds->InDrawingMode());
    EXPECT_FALSE(ui->confirmModal->IsOpen());
}
