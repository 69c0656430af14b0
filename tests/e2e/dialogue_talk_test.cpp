// A conversation through the running game, headless against the client's embedded server:
// in "MainScene" the player stands before the guide by the easel and presses E; the camera
// glides in and the panel types the guide's first line. The player reads on to the first
// choice, moves the marker down to the second option and selects it, and the guide's
// answer about fix-this paintings appears. Cancel then ends the talk and the player has
// control again, with the guide remembering the meeting. Every input is injected as
// platform events, frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input_event.h"
#include "engine/ui/text_label.h"
#include "game/dialogue/dialogue_option_ui.h"
#include "game/dialogue/dialogue_system.h"
#include "game/dialogue/dialogue_ui.h"
#include "game/dialogue/dialogue_variable_storage.h"
#include "game/dialogue/npc.h"
#include "game/frame/scenes.h"
#include "game/player/player.h"
#include "server/embedded_server.h"
#include "tests/e2e/headless_game.h"

namespace {

namespace fs = std::filesystem;
using engine::InputEvent;
using engine::Key;

class DialogueTalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overpaint-dialogue-talk-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        embedded = std::make_unique<server::EmbeddedServer>(dir.string(), 0);
        std::string error;
        ASSERT_TRUE(embedded->Start(&error)) << error;
        game = std::make_unique<e2e::HeadlessGame>(embedded->BaseUrl());
        ASSERT_TRUE(game->ok);
    }
    void TearDown() override {
        game.reset();
        if (embedded) embedded->Stop();
        fs::remove_all(dir);
    }

    void Frame() { game->Frame(); }
    bool RunUntil(const std::function<bool()>& done, int limit = 3000) { return game->RunUntil(done, limit); }
    // Taps `key` (a few frames apart) until `done`, at most `presses` times.
    bool PressUntil(Key key, const std::function<bool()>& done, int presses = 40) {
        for (int i = 0; i < presses && !done(); ++i) {
            game->Press(key);
            for (int f = 0; f < 20 && !done(); ++f) Frame();
        }
        return done();
    }

    fs::path dir;
    std::unique_ptr<server::EmbeddedServer> embedded;
    std::unique_ptr<e2e::HeadlessGame> game;
};

TEST_F(DialogueTalkTest, ThePlayerTalksToTheGuideAndHearsTheChosenAnswer) {
    engine::SceneManager::LoadScene(game::ScenesExtensions::MAIN_SCENE_NAME);
    Frame();
    game::Player* player = game::Player::instance.Get();
    ASSERT_NE(player, nullptr);
    game::NPC* guide = nullptr;
    for (game::NPC* npc : engine::FindObjectsOfType<game::NPC>())
        if (npc->dialogueStartNode == "Guide") guide = npc;
    auto* system = engine::FindObjectOfType<game::DialogueSystem>();
    auto* lines = engine::FindObjectOfType<game::DialogueUI>(true);
    auto* options = engine::FindObjectOfType<game::DialogueOptionUI>(true);
    ASSERT_TRUE(guide && system && lines && options);
    engine::TextLabel* text = lines->dialogueText.Get();
    ASSERT_NE(text, nullptr);

    // The player stands a couple of steps in front of the guide, looking at it.
    engine::Vector3 at = guide->transform()->position();
    engine::Vector3 front = guide->transform()->forward();
    front = engine::Vector3{front.x, 0, front.z}.Normalized();
    engine::Vector3 spot = at + front * 1.8f;
    spot.y = 0.05f;
    player->t->SetPosition(spot);
    player->t->SetRotation(engine::Quaternion::LookRotation(front * -1.0f));
    player->firstPersonController->ResetCameraRotation();
    // Past the scene's settling time, in which the player does not act yet.
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(RunUntil([&] { return player->CurrentObject() == guide; }, 600)) << "the guide never became the target";

    game->Press(Key::E);
    EXPECT_FALSE(player->HasControl());
    ASSERT_TRUE(RunUntil([&] { return system->InDialogueMode(); }, 600)) << "the camera never arrived";
    const std::string first = "Hello! I'm Pim, I look after the visitors. And the brushes. Mostly the brushes.";
    ASSERT_TRUE(RunUntil([&] { return text->text() == first; }, 600)) << text->text();

    // Read on to the first choice.
    auto choiceShown = [&] {
        engine::GameObject* c = options->mainContainer.Get();
        return c && c->activeInHierarchy() && options->currentOptionCount > 1;
    };
    ASSERT_TRUE(PressUntil(Key::Space, choiceShown)) << "no choice after: " << text->text();
    EXPECT_EQ(options->optionTexts.at(0)->text(), "How do I paint?");
    EXPECT_EQ(options->optionTexts.at(1)->text(), "What does \"fix this\" mean?");

    for (int f = 0; f < 5; ++f) Frame();
    game->Press(Key::DownArrow);
    EXPECT_EQ(options->SelectedOptionIndex(), 1);
    game->Press(Key::E);
    const std::string answer =
        "Some canvases have a little \"fix this\" sign. Those are half-paintings, waiting for you.";
    ASSERT_TRUE(RunUntil([&] { return text->text() == answer; }, 600)) << text->text();

    // Cancel: the panel goes, the camera glides back and the player walks again.
    game->Press(Key::Escape);
    EXPECT_FALSE(system->InDialogueMode());
    ASSERT_TRUE(RunUntil([&] { return player->HasControl(); }, 600));
    EXPECT_TRUE(system->IsIdle());
    ASSERT_NE(game::DialogueVariableStorage::instance.Get(), nullptr);
    EXPECT_TRUE(game::DialogueVariableStorage::instance->dialogueBools.at("$met_guide"));
}

}  // namespace
