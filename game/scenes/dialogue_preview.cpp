// The canned conversation stands in for the dialogue runtime: it hands the panel lines and
// options through the same view calls and moves on by itself when a line has been shown a
// while, so a screenshot at a chosen frame catches it mid-line.
#include "game/scenes/dialogue_preview.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/scene_manager.h"
#include "game/scenes/characters_builder.h"
#include "game/scenes/dialogue_panel_builder.h"
#include "game/scenes/rooms/entrance_area.h"
#include "game/scenes/scene_player.h"

namespace game {

namespace {

using namespace engine;

// Plays a fixed conversation through the two dialogue views, as a routine started from Start. The
// scene builder makes the hall, characters, player and panel, then fills in the three references
// that the routine uses. The routine shows the panel, says two lines, offers a choice and says a
// last line, whichever option was chosen. Each line is a nested routine that ends only when the
// line view reports it finished.
class CannedConversation : public Clonable<CannedConversation> {
public:
    static constexpr float START_DELAY = 0.5f;
    static constexpr float READ_TIME = 2.0f;

    Ref<DialogueUI> lineView;
    Ref<DialogueOptionUI> optionView;
    Ref<NPC> speaker;

    void Start() override { StartRoutine(Run()); }

private:
    Routine Say(std::string text) {
        bool done = false;
        // The option view is told of the line as well, but its completion is ignored; only the
        // line view's callback ends the wait. The text is copied here because the next call moves
        // it away.
        optionView->RunLine(dialogue::Line{text, "Guide", 0}, [] {});
        lineView->RunLine(dialogue::Line{std::move(text), "Guide", 0}, [&done] { done = true; });
        co_await NextFrame{};
        engine::WaitWhile typing{[this] { return lineView->dialogueVertexAnimator()->textAnimating; }};
        co_await typing;
        // The clock starts after typing ends, so a long line gets the same two seconds of reading
        // time as a short one.
        const float shown = Time::time();
        while (!done) {
            // Once the time is up this is repeated each frame until the callback sets done, so a
            // single refused attempt does not stall the conversation.
            if (Time::time() - shown > READ_TIME) lineView->TryAdvanceDialogue();
            co_await NextFrame{};
        }
    }
    Routine Run() {
        co_await WaitSeconds{START_DELAY};
        lineView->currentNPC = speaker;
        // The panel is built hidden, so its root must be shown before the first line is run.
        lineView->gameObject()->SetActive(true);
        co_await Say("Welcome to the <anim:wave>museum</anim>!<p:short> Every painting here was started by one "
                     "visitor and finished by another.");
        co_await Say("Shall I show you around?");
        int chosen = -1;
        const std::vector<dialogue::Option> options{{"How do I paint?"}, {"What are the portals?"}, {"Maybe later."}};
        optionView->RunOptions(options, [&chosen](int i) { chosen = i; });
        const float shown = Time::time();
        while (chosen < 0) {
            // After 4 seconds without a choice the first option is taken; a choice made earlier
            // sets chosen and ends the loop.
            if (Time::time() - shown > READ_TIME * 2) optionView->ChooseOption(0);
            co_await NextFrame{};
        }
        co_await Say("Find a <anim:shake>blank</anim> canvas and press the key shown on screen.");
    }
    void RemapRefs(const RefRemap& remap) override {
        Component::RemapRefs(remap);
        remap(lineView);
        remap(optionView);
        remap(speaker);
    }
};

void BuildDialoguePreview(Scene scene) {
    EntranceArea hall = BuildEntranceArea(scene);
    PlacedCharacters characters = BuildCharacters(scene, hall);
    NPC* guide = characters.cast.empty() ? nullptr : characters.cast.front();
    Vector3 start = hall.playerStart ? hall.playerStart->position() : Vector3{};
    float yaw = 90;
    if (guide) {
        const Vector3 g = guide->transform()->position();
        start = g + Vector3{-2.6f, 0, -1.6f};
        // Turns the player towards the guide: from the offset above, atan2(2.6, 1.6) is about 58
        // degrees, measured from +z towards +x. The factor converts radians to degrees.
        yaw = std::atan2(g.x - start.x, g.z - start.z) * 57.29578f;
    }
    BuildScenePlayer(scene, start, yaw);
    DialoguePanel panel = BuildDialoguePanel(scene);
    auto* canned = GameObject::Create("Canned Conversation", scene)->AddComponent<CannedConversation>();
    canned->lineView = Ref<DialogueUI>(panel.dialogueUI);
    canned->optionView = Ref<DialogueOptionUI>(panel.dialogueOptionUI);
    canned->speaker = Ref<NPC>(guide);
    BuildSceneFade(scene);
}

}  // namespace

void RegisterDialoguePreviewScene() { SceneManager::RegisterScene(DIALOGUE_PREVIEW_SCENE_NAME, BuildDialoguePreview); }

}  // namespace game
