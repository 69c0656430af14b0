// NPC: a character standing in the museum as a flat animated figure. Targeting it may
// show a short line in a speech bubble; using it starts its conversation through the
// dialogue system. Kinds override SetDialogueVariables to publish values to their scripts
// just before a conversation. Depends on the player's interactable base, the speech
// bubble, the localiser, the frame's Halloween dates and the engine.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/player/interactable_object.h"

namespace game {

class SpeechBubble;

class NPC : public engine::Clonable<NPC, InteractableObject> {
public:
    // The resource template every bubble is made from.
    static constexpr const char* SPEECH_BUBBLE_TEMPLATE = "SpeechBubble";
    // The bubble background's local position before the character's own adjustment.
    static constexpr engine::Vector3 BG_STANDARD_POS{20, 15, 0};
    // Bubble lines are separated by a blank line, in any mix of line endings; the
    // separators are tried in this order.
    static constexpr std::array<std::string_view, 4> DOUBLE_NEW_LINE{"\n\n", "\r\n\r\n", "\n\r\n", "\r\n\n"};

    engine::Ref<engine::SpriteRenderer> mainRenderer;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    std::vector<std::shared_ptr<engine::Sprite>> halloweenSprites;
    float frameRate = 8.0f;
    bool biDirectional = false;
    std::string dialogueStartNode;     // blank for characters that only show bubbles
    float pitchCenter = 1.0f;          // centre of the talking sound's pitch
    std::string speechBubbleText;      // all bubble lines, separated by blank lines
    std::vector<std::string> speechBubbleTexts;
    float chanceOfSpeechBubbleText = 1.0f;
    engine::Vector3 speechBubblePosAdjust{};
    engine::Ref<SpeechBubble> speechBubble;
    std::string displayNameKey;        // localisation key of the name the dialogue panel shows

    // `text` cut at every separator of DOUBLE_NEW_LINE; empty pieces are kept.
    static std::vector<std::string> SplitBubbleLines(std::string_view text);
    // Whether a player looking along `playerFaceDirection` sees the figure's front.
    static bool IsFacingFront(engine::Vector3 forward, engine::Vector3 playerFaceDirection);

    // Publishes variables to the scripts before a conversation; nothing for a plain NPC.
    virtual void SetDialogueVariables() {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    std::string InteractVerb() const override;
    bool Interactable() const override;
    bool MustBeFacing() const override { return !biDirectional; }
    void OnNearChanged(bool near, engine::Vector3 playerFaceDirection) override;

    // A line to show, or none: never when not near or the character has no lines, and
    // only with chanceOfSpeechBubbleText; blank entries count as no line.
    std::optional<std::string> GetSpeechBubbleText(bool near) const;
    // Shows (making it on first need) or hides the bubble.
    void SetSpeechBubbleActive(bool active, bool facingFront);
    // The Halloween season is on and there are frames for it.
    bool HasHalloweenSprites() const;

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    struct Runtime {
        engine::RoutineHandle animateRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
    engine::Routine Co_Animate();
};

}  // namespace game
