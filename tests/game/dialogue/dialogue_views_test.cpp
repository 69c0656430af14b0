// The two views the dialogue runtime talks to: the panel that types a line and moves on
// at the second press (or click), and the option list driven by up, down and select,
// clicks and taps. Lines and options come from a fake runtime: the test itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/dialogue/dialogue_option_ui.h"
#include "game/dialogue/dialogue_ui.h"
#include "game/dialogue/npc.h"
#include "tests/game/dialogue/dialogue_fixture.h"

using namespace engine;
using engine::dialogue::Line;
using engine::dialogue::Option;
using game::DialogueOptionUI;
using game::DialogueUI;

namespace {

// Plays the part of the dialogue runtime: each test hands a view a line or a list of options
// together with a callback, presses keys or clicks, and checks how often and with what the
// callback ran. The two fixtures build the widgets a view needs on the shared canvas and wire them
// up by hand. Line tests follow a line from typing, through the press that completes it, to the
// press that reports it. Option tests follow the panel from shown to chosen, cancelled or
// completed. In both, a callback that has been used up or replaced must stay silent.
class LineViewTest : public dialoguetest::DialogueFixture {
protected:
    void SetUp() override {
        DialogueFixture::SetUp();
        Button* button = UIFactory::CreateButton(canvas->transform(), "Advance", "", {0.5f, 0.5f}, {0, 0});
        GameObject* go = GameObject::Create("Panel", canvas->transform());
        // The object stays inactive until the label and button are assigned, so whatever the view
        // does on becoming active finds both references set.
        go->SetActive(false);
        ui = go->AddComponent<DialogueUI>();
        ui->dialogueText = Ref<TextLabel>(label);
        ui->dialogueButton = Ref<Button>(button);
        go->SetActive(true);
    }
    DialogueUI* ui = nullptr;
};

TEST_F(LineViewTest, FirstPressCompletesTheLineSecondGoesOn) {
    int finished = 0;
    ui->RunLine(Line{"Welcome to the museum, friend.", "Guide", 1}, [&] { ++finished; });
    // Eight steps of 0.05 make 0.4 s, too short to type the 30 characters. The assertion below
    // guards this, because a press on a finished line would report at once and the test would
    // check something else.
    Step(0.05, 8);
    ASSERT_TRUE(ui->dialogueVertexAnimator()->textAnimating);
    Press(Key::E);
    Step(0.05, 2);
    EXPECT_EQ(RevealedCount(*label), VisibleGlyphs(*label)) << "the whole line at once";
    EXPECT_EQ(finished, 0) << "still on this line";
    Press(Key::Space);
    Step(0.05, 2);
    EXPECT_EQ(finished, 1);
    // The line has been reported by now, so a further press must find no callback left to run.
    Press(Key::E);
    Step(0.05, 2);
    EXPECT_EQ(finished, 1) << "reported once";
}

TEST_F(LineViewTest, TheButtonAdvancesLikeTheKeyAndBreaksAreRead) {
    int finished = 0;
    // The literal holds a backslash and the letter n as two characters. The view turns the pair
    // into one real line break, which the label check below expects.
    ui->RunLine(Line{"one\\ntwo", "Guide", 1}, [&] { ++finished; });
    Step(0.05, 30);
    EXPECT_EQ(label->text(), "one\ntwo");
    ASSERT_FALSE(ui->dialogueVertexAnimator()->textAnimating);
    // Invokes the click event directly, without a pointer, so this checks the listener the view
    // attached to the button.
    ui->dialogueButton->onClick.Invoke();
    Step(0.05, 2);
    EXPECT_EQ(finished, 1);
}

TEST_F(LineViewTest, ANewLineReplacesTheOneBeforeWhichNeverReportsLate) {
    int first = 0, second = 0;
    ui->RunLine(Line{"first line", "Guide", 1}, [&] { ++first; });
    Step(0.05, 3);
    // Arrives 0.15 s into the first line. Its callback takes the place of the first one, which
    // must not run now or at the later press.
    ui->RunLine(Line{"second line", "Guide", 2}, [&] { ++second; });
    Step(0.05, 30);
    EXPECT_EQ(label->text(), "second line");
    // After 30 steps (1.5 s) the second line has been typed out, so one press is enough to report
    // it.
    Press(Key::E);
    Step(0.05, 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(LineViewTest, TheSpeakersPitchCentresTheTalkingSound) {
    GameObject* npcObject = GameObject::Create("Speaker");
    auto* npc = npcObject->AddComponent<game::NPC>();
    npc->pitchCenter = 2.0f;
    ui->currentNPC = Ref<game::NPC>(npc);
    game::AudioManager* audio = game::AudioManager::Instance();
    ui->RunLine(Line{"la la la la", "Guide", 1}, [] {});
    Step(0.05, 20);
    bool sounded = false;
    // Only sources with a one-shot still playing are checked; the pitch of an idle source says
    // nothing about this line.
    for (auto& source : audio->audioSources)
        if (source->oneShotsPlaying() > 0) {
            sounded = true;
            // The pitch may vary from 0.6 to 1.4 times the speaker's centre, so a centre of 2
            // allows 1.2 to 2.8. The 1e-4 absorbs float rounding.
            EXPECT_GE(source->pitch, 2.0f * 0.6f - 1e-4f);
            EXPECT_LE(source->pitch, 2.0f * 1.4f + 1e-4f);
        }
    // Without this the test would pass when no sound played at all, since the loop would have
    // checked nothing.
    EXPECT_TRUE(sounded);
}

// Builds the option panel with four labels and a marker under one parent. All of them share the
// same anchor, so the marker's and a label's anchored y can be compared directly. The panel starts
// hidden, which means a test that finds it active knows the view showed it.
class OptionViewTest : public dialoguetest::DialogueFixture {
protected:
    void SetUp() override {
        DialogueFixture::SetUp();
        GameObject* host = GameObject::Create("Options", canvas->transform());
        host->AddComponent<RectTransform>();
        view = host->AddComponent<DialogueOptionUI>();
        RectTransform* panel = UIFactory::CreateRect(host->transform(), "Panel", {0.5f, 0.5f}, {0, 0}, {400, 300});
        view->mainT = Ref<RectTransform>(panel);
        view->mainContainer = Ref<GameObject>(panel->gameObject());
        view->selectionIndicator =
            Ref<RectTransform>(UIFactory::CreateRect(panel->transform(), "Marker", {0.5f, 0.5f}, {-200, 0}, {20, 20}));
        // Labels go down in steps of 50: y is 100, 50, 0 and -50 for options 0 to 3.
        for (int i = 0; i < LABELS; ++i) {
            TextLabel* t = UIFactory::CreateText(panel->transform(), "Option " + std::to_string(i), "", {0.5f, 0.5f},
                                                 {0, 100.0f - 50.0f * static_cast<float>(i)}, {500, 50}, 32);
            view->optionTexts.emplace_back(t);
        }
        panel->gameObject()->SetActive(false);
    }
    static std::vector<Option> Options(int n) {
        std::vector<Option> out;
        for (int i = 0; i < n; ++i) out.push_back(Option{"Choice number " + std::to_string(i)});
        return out;
    }
    float MarkerY() const { return view->selectionIndicator->anchoredPosition.y; }
    float LabelY(int i) const { return view->optionTexts[static_cast<size_t>(i)]->rectTransform()->anchoredPosition.y; }

    static constexpr int LABELS = 4;
    DialogueOptionUI* view = nullptr;
    std::vector<int> chosen;
};

TEST_F(OptionViewTest, LinesPassStraightThroughAndAreRemembered) {
    int finished = 0;
    view->RunLine(Line{"Pick one.", "Critic", 4}, [&] { ++finished; });
    // No frame runs in between: the view calls back from inside RunLine, because it shows no lines
    // itself and must not hold up the conversation.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->lastSeenLine.text, "Pick one.");
}

TEST_F(OptionViewTest, OnlyAsManyOptionsAsLabelsAndTheMarkerStaysInside) {
    // Five options meet four labels, so the last one is dropped and cannot be selected either.
    view->RunOptions(Options(5), [&](int i) { chosen.push_back(i); });
    Step();
    EXPECT_TRUE(view->mainContainer->activeSelf());
    EXPECT_EQ(view->currentOptionCount, LABELS);
    for (int i = 0; i < LABELS; ++i) {
        EXPECT_TRUE(view->optionTexts[static_cast<size_t>(i)]->gameObject()->activeSelf());
        EXPECT_EQ(view->optionTexts[static_cast<size_t>(i)]->text(), "Choice number " + std::to_string(i));
    }
    const Vector2 size = view->mainT->sizeDelta;
    EXPECT_FLOAT_EQ(size.y, LABELS * DialogueOptionUI::OPTION_HEIGHT + DialogueOptionUI::PADDING.y);
    // Only a lower bound, as the width may grow with the option texts.
    EXPECT_GE(size.x, DialogueOptionUI::MIN_WIDTH + DialogueOptionUI::PADDING.x);

    struct Move {
        Key key;
        int selected;
    };
    // The selection stops at both ends instead of wrapping: up at 0 stays at 0, and the second
    // down at 3 stays at 3. W and S act like the arrows. The last move leaves option 2 selected,
    // which the press after the loop chooses.
    const Move moves[] = {{Key::UpArrow, 0}, {Key::DownArrow, 1}, {Key::S, 2}, {Key::DownArrow, 3},
                          {Key::DownArrow, 3}, {Key::W, 2}};
    for (const Move& m : moves) {
        Press(m.key);
        EXPECT_EQ(view->SelectedOptionIndex(), m.selected);
        EXPECT_FLOAT_EQ(MarkerY(), LabelY(m.selected));
    }
    EXPECT_TRUE(chosen.empty());
    Press(Key::E);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_FALSE(view->mainContainer->activeSelf());
    Press(Key::E);
    EXPECT_EQ(chosen, std::vector<int>{2}) << "chosen once";
}

TEST_F(OptionViewTest, FewerOptionsHideTheSpareLabels) {
    view->RunOptions(Options(2), [&](int i) { chosen.push_back(i); });
    // No step is needed before these checks, because RunOptions switches the labels on and off
    // itself.
    EXPECT_TRUE(view->optionTexts[1]->gameObject()->activeSelf());
    EXPECT_FALSE(view->optionTexts[2]->gameObject()->activeSelf());
    EXPECT_FALSE(view->optionTexts[3]->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(view->mainT->sizeDelta.x, DialogueOptionUI::MIN_WIDTH + DialogueOptionUI::PADDING.x)
        << "short options keep the least width";
}

TEST_F(OptionViewTest, AClickChoosesThatOption) {
    view->RunOptions(Options(3), [&](int i) { chosen.push_back(i); });
    Step();
    // The rejected index must also leave the options open, or the valid click that follows would
    // have nothing to choose.
    view->ChooseOption(7);  // not shown: nothing
    EXPECT_TRUE(chosen.empty());
    view->ChooseOption(1);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_FALSE(view->mainContainer->activeSelf());
    // A click and a key press both come after the choice, so neither route may report a second
    // time.
    view->ChooseOption(1);
    Press(Key::E);
    EXPECT_EQ(chosen, std::vector<int>{1});
}

// Runs `action` from its Update in the first frame the select key is pressed, as the
// runtime hands over options from inside the line view's press.
struct OnSelectPress : engine::Component {
    std::function<void()> action;
    void Update() override {
        // The exchange empties `action` before the call, so it runs once even if the key is still
        // reported as pressed later.
        if (action && game::InputUtil::UISelect.WasPressed()) std::exchange(action, nullptr)();
    }
};

TEST_F(OptionViewTest, ThePressThatEndedTheLineDoesNotAlsoChoose) {
    auto* trigger = GameObject::Create("Runtime")->AddComponent<OnSelectPress>();
    trigger->action = [&] { view->RunOptions(Options(3), [&](int i) { chosen.push_back(i); }); };
    // The options arrive in the middle of the frame in which E counts as pressed. The view may
    // update later in that same frame and must not take this press as a choice.
    Press(Key::E);
    // If the hand-over had not happened, the empty `chosen` below would prove nothing.
    ASSERT_FALSE(trigger->action) << "the options were handed over";
    EXPECT_TRUE(chosen.empty());
    // A fresh press counts, and takes option 0, the one selected at the start.
    Press(Key::E);
    EXPECT_EQ(chosen, std::vector<int>{0});
}

TEST_F(OptionViewTest, ACancelledConversationTakesItsOptionsAway) {
    view->RunOptions(Options(3), [&](int i) { chosen.push_back(i); });
    Step();
    view->gameObject()->SetActive(false);  // the panel hides: the player cancelled
    view->gameObject()->SetActive(true);   // the next conversation shows it again
    EXPECT_FALSE(view->mainContainer->activeSelf()) << "no stale options on show";
    Press(Key::E);
    view->ChooseOption(1);
    EXPECT_TRUE(chosen.empty());
    // Adding 10 tells the two callbacks apart: these options would report 10 or 11, stale ones 0
    // to 2.
    view->RunOptions(Options(2), [&](int i) { chosen.push_back(10 + i); });
    // Ending the dialogue has to drop the callback as well as hide the panel, as the press below
    // checks.
    view->DialogueComplete();
    EXPECT_FALSE(view->mainContainer->activeSelf());
    Press(Key::E);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(OptionViewTest, NoOptionsNeverReportsAChoice) {
    LogCapture log;
    view->RunOptions({}, [&](int i) { chosen.push_back(i); });
    for (int i = 0; i < 3; ++i) Press(Key::E);
    view->ChooseOption(0);
    EXPECT_TRUE(chosen.empty()) << "there is no option 0 to choose";
    EXPECT_FALSE(view->mainContainer->activeSelf());
    // One warning for the whole test: the empty list, three presses and the click together may not
    // log more.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
