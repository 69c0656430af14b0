// A headless engine with a player, a character in front of it and the scene's dialogue
// glue (runner, variable storage, DialogueSystem) over a small script, with a line view
// that either answers at once or keeps the line on screen until told. Depends on the
// player's test fixture and the game's dialogue layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dialogue/dialogue_parser.h"
#include "engine/dialogue/dialogue_runner.h"
#include "game/dialogue/dialogue_system.h"
#include "game/dialogue/dialogue_variable_storage.h"
#include "game/dialogue/npc.h"
#include "tests/game/player/player_fixture.h"

namespace dialoguetest {

class CountingNPC : public game::NPC {
public:
    int variableCalls = 0;
    void SetDialogueVariables() override { ++variableCalls; }
};

// Shows lines and options; answers lines at once unless `hold` is set.
class ScreenView : public engine::dialogue::DialogueView {
public:
    std::vector<std::string> lines;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void(int)>> choices;
    bool hold = false;
    bool HandlesOptions() const override { return true; }
    void RunLine(const engine::dialogue::Line& line, std::function<void()> done) override {
        lines.push_back(line.text);
        if (hold) pending.push_back(std::move(done));
        else done();
    }
    void RunOptions(const std::vector<engine::dialogue::Option>& options, std::function<void(int)> chosen) override {
        for (const auto& o : options) lines.push_back("-> " + o.text);
        choices.push_back(std::move(chosen));
    }
};

class ConversationFixture : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        auto* host = engine::GameObject::Create("Dialogue");
        storage = host->AddComponent<game::DialogueVariableStorage>();
        system = host->AddComponent<game::DialogueSystem>();
        runner = std::make_shared<engine::dialogue::DialogueRunner>();
        runner->SetVariableStorage(storage);
        runner->SetViews({&view});
        system->SetDialogueRunner(runner);
    }
    void TearDown() override {
        if (runner) runner->SetViews({});
        PlayerFixture::TearDown();
    }

    void Script(const std::string& source) {
        auto result = engine::dialogue::DialogueParser::Parse(source, "test.dialogue");
        for (const auto& e : result.errors) ADD_FAILURE() << e.ToString();
        runner->SetProgram(std::make_shared<const engine::dialogue::Program>(std::move(result.program)));
    }

    // A character at `pos` turned by `yawDegrees` about the vertical, starting at `node`.
    CountingNPC* Character(engine::Vector3 pos, float yawDegrees, const std::string& node) {
        auto* go = engine::GameObject::Create("Character");
        go->transform()->SetPosition(pos);
        go->transform()->SetRotation(engine::Quaternion::Euler(0, yawDegrees, 0));
        auto* npc = go->AddComponent<CountingNPC>();
        npc->t = engine::Ref<engine::Transform>(go->transform());
        npc->go = engine::Ref<engine::GameObject>(go);
        npc->dialogueStartNode = node;
        return npc;
    }

    engine::Transform& Camera() { return *player->mainCameraTransform.Get(); }

    // Long enough for a 0.8 s glide at 0.02 s frames, with room to spare.
    void Glide() { Frames(60); }

    game::DialogueVariableStorage* storage = nullptr;
    game::DialogueSystem* system = nullptr;
    std::shared_ptr<engine::dialogue::DialogueRunner> runner;
    ScreenView view;
    int exits = 0;
};

}  // namespace dialoguetest
