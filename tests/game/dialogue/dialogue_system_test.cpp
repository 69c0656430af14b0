// The conversation's camera and its ends: where the camera waits in front of a character
// whichever way it faces, cancel read only while talking, the way back taken once however
// the talk ends, and the player's talk step giving control back at the end.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/dialogue/talk_interaction.h"
#include "game/player/player.h"
#include "tests/game/dialogue/conversation_fixture.h"

namespace {

using engine::Vector3;

// Plays whole conversations frame by frame and watches the camera, the runner and the exit count
// together. A test loads a script, places a character and calls Talk; one Glide carries the camera
// in and lets the script start, a second carries it back and raises `exits`. While `view.hold` is
// set, a shown line waits in `view.pending`, which keeps the system in dialogue mode until the
// test answers it or presses cancel.
class DialogueSystemTest : public dialoguetest::ConversationFixture {
protected:
    void SetUp() override {
        ConversationFixture::SetUp();
        MakePlayer({0, 0, 0}, 0);
        Settle();
        eye = Camera().position();
        eyeRotation = Camera().rotation();
    }
    void Talk(game::NPC& npc) {
        system->TalkToNPC(npc, Camera(), [this] { ++exits; });
    }
    void PressCancel() { Press(engine::Key::Escape); }
    Vector3 eye;
    engine::Quaternion eyeRotation;
};

TEST_F(DialogueSystemTest, CameraWaitsOnThePlayersSideFacingTheCharacter) {
    Script("title: Hi\n---\nHello.\n===\n");
    view.hold = true;
    // Facing the player, facing away, and turned part of the way either side.
    for (float yaw : {180.0f, 0.0f, 30.0f, 150.0f, -60.0f}) {
        SCOPED_TRACE(yaw);
        // The character stands at eye height, so the full distance can be compared below. At yaw 0
        // it faces along +z, away from the player, and a camera placed in front of its face would
        // end up beyond it; the z check catches that.
        Vector3 npcPos = eye + Vector3{0.3f, 0, 6};
        auto* npc = Character(npcPos, yaw, "Hi");
        Talk(*npc);
        // Counted before any frame runs: the character's variables are set as the talk begins,
        // ahead of the script that may read them.
        EXPECT_EQ(npc->variableCalls, 1);
        Glide();
        ASSERT_TRUE(system->InDialogueMode());
        Vector3 cam = Camera().position();
        EXPECT_NEAR((npcPos - cam).Magnitude(), game::DialogueSystem::CAMERA_DISTANCE, 1e-3f);
        EXPECT_LT(cam.z, npcPos.z) << "the camera went round to the far side";
        // Looking straight at the character.
        Vector3 toNpc = (npcPos - cam).Normalized();
        EXPECT_NEAR(Vector3::Dot(Camera().forward(), toNpc), 1.0f, 1e-3f);
        EXPECT_EQ(view.lines, (std::vector<std::string>{"Hello."}));

        view.pending.at(0)();  // the line is read: the script ends
        EXPECT_FALSE(system->InDialogueMode());
        Glide();
        EXPECT_EQ(exits, 1);
        EXPECT_NEAR((Camera().position() - eye).Magnitude(), 0.0f, 1e-3f);
        // A quaternion and its negation are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(Camera().rotation(), eyeRotation)), 1.0f, 1e-4f);
        exits = 0;
        view.lines.clear();
        view.pending.clear();
        engine::Object::Destroy(npc->gameObject());
        Frame();
    }
}

TEST_F(DialogueSystemTest, ACharacterStandingOnTheFloorIsMetAtEyeHeight) {
    Script("title: Hi\n---\nHello.\n===\n");
    view.hold = true;
    Vector3 feet{eye.x, 0, eye.z + 6};
    auto* npc = Character(feet, 180, "Hi");
    Talk(*npc);
    Glide();
    ASSERT_TRUE(system->InDialogueMode());
    Vector3 cam = Camera().position();
    EXPECT_NEAR(cam.y, eye.y, 1e-3f);
    // Only the distance across the floor is compared; the drop from eye height to the feet would
    // otherwise lengthen it.
    Vector3 across = feet - cam;
    across.y = 0;
    EXPECT_NEAR(across.Magnitude(), game::DialogueSystem::CAMERA_DISTANCE, 1e-3f);
    EXPECT_NEAR(Camera().forward().y, 0.0f, 1e-3f);
}

TEST_F(DialogueSystemTest, CancelDuringTheGlideInIsIgnored) {
    Script("title: Hi\n---\nHello.\n===\n");
    view.hold = true;
    auto* npc = Character(eye + Vector3{0, 0, 5}, 180, "Hi");
    Talk(*npc);
    // Ten frames of 0.02 s are 0.2 s into the 0.8 s glide, well before the script starts.
    Frames(10);
    PressCancel();
    Glide();
    EXPECT_TRUE(system->InDialogueMode());
    EXPECT_TRUE(runner->IsRunning());
    EXPECT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(exits, 0);
}

TEST_F(DialogueSystemTest, CancelWhileTalkingStopsAndReturnsOnce) {
    Script("title: Hi\n---\nHello.\nMore.\n===\n");
    view.hold = true;
    int completions = 0;
    runner->onDialogueComplete.Add([&] { ++completions; });
    auto* npc = Character(eye + Vector3{0, 0, 5}, 180, "Hi");
    Talk(*npc);
    Glide();
    ASSERT_TRUE(system->InDialogueMode());
    // Taken just before the key goes down, so the difference afterwards is only what cancel itself
    // started.
    size_t routinesWhileTalking = engine::RoutineScheduler::RunningCount();
    Frame({engine::InputEvent::KeyDown(engine::Key::Escape)});
    // Stopping the runner reported completion too; the way back still starts only once:
    // one glide is running, not two.
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), routinesWhileTalking + 1);
    Frame({engine::InputEvent::KeyUp(engine::Key::Escape)});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(runner->IsRunning());
    EXPECT_FALSE(system->InDialogueMode());
    system->HandleDialogueComplete();  // a late report changes nothing either
    Frames(20);
    PressCancel();  // on the way back: ignored
    Glide();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(system->IsIdle());
    EXPECT_NEAR((Camera().position() - eye).Magnitude(), 0.0f, 1e-3f);
    // The second line never appears: cancel drops the rest of the script.
    EXPECT_EQ(view.lines, (std::vector<std::string>{"Hello."}));
}

TEST_F(DialogueSystemTest, AMissingStartNodeGlidesBackWithoutALine) {
    engine::LogCapture log;
    Script("title: Hi\n---\nHello.\n===\n");
    auto* npc = Character(eye + Vector3{0, 0, 5}, 180, "Elsewhere");
    Talk(*npc);
    // One glide in and one back: the exit callback still fires although no line was shown, so
    // whoever started the talk is not left waiting.
    Glide();
    Glide();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Elsewhere"));
}

TEST_F(DialogueSystemTest, VariablesSurviveBetweenConversations) {
    Script(
        "title: Hi\n---\n<<set $talks to $talks + 1>>\n<<if $talks > 1>>\nBack again, {$talks} times.\n<<else>>\n"
        "First time.\n<<endif>>\n===\n");
    auto* npc = Character(eye + Vector3{0, 0, 5}, 180, "Hi");
    // Lines are answered at once here, so the script ends as soon as it starts after the first
    // glide. The unset $talks counts as 0: the first talk makes it 1 and takes the else branch,
    // the second makes it 2.
    for (int i = 0; i < 2; ++i) {
        Talk(*npc);
        Glide();
        Glide();
    }
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(view.lines, (std::vector<std::string>{"First time.", "Back again, 2 times."}));
    EXPECT_EQ(storage->dialogueFloats.at("$talks"), 2.0f);
}

TEST_F(DialogueSystemTest, OpenExitDoorOnlyLogs) {
    engine::LogCapture log;
    Script("title: Door\n---\n<<OpenExitDoor>>\nThere.\n===\n");
    auto* npc = Character(eye + Vector3{0, 0, 5}, 180, "Door");
    Talk(*npc);
    Glide();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "happened"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(view.lines, (std::vector<std::string>{"There."}));
}

TEST_F(DialogueSystemTest, ThePlayersTalkStepTakesAndGivesBackControl) {
    // The player must know the talk step before it interacts. The registration is static and would
    // outlive this test, so it is taken out at the end.
    game::TalkInteraction::Register();
    Script("title: Hi\n---\nHello.\n===\n");
    view.hold = true;
    auto* npc = Character(eye + Vector3{0, 0, 3}, 180, "Hi");
    player->InteractWithObject(npc);
    EXPECT_FALSE(player->HasControl());
    Glide();
    ASSERT_TRUE(system->InDialogueMode());
    view.pending.at(0)();
    Glide();
    EXPECT_TRUE(player->HasControl());
    EXPECT_TRUE(system->IsIdle());

    // A character whose node the scripts lack says nothing and leaves control alone.
    auto* mute = Character(eye + Vector3{2, 0, 3}, 180, "Nobody");
    // No frame runs before the checks, so the refusal must come within the call itself, unlike a
    // direct TalkToNPC, which glides in and out.
    player->InteractWithObject(mute);
    EXPECT_TRUE(player->HasControl());
    EXPECT_TRUE(system->IsIdle());
    game::Player::UnregisterInteraction(game::TalkInteraction::NAME);
}

}  // namespace
