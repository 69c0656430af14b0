// NPC: a character standing in the museum as a flat animated figure. Targeting it may
// show a short line in a speech bubble; using it starts its conversation through the
// dialogue system. Kinds override SetDialogueVariables to publish values to their scripts
// just before a conversation. Depends on the player's interactable base and the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "game/player/interactable_object.h"

namespace engine {
class SpriteRenderer;
class Texture;
}  // namespace engine

namespace game {

class SpeechBubble;

class NPC : public InteractableObject {
public:
    engine::Ref<engine::SpriteRenderer> mainRenderer;
    std::vector<std::shared_ptr<engine::Texture>> sprites;
    std::vector<std::shared_ptr<engine::Texture>> halloweenSprites;
    float frameRate = 8.0f;
    bool biDirectional = false;
    std::string dialogueStartNode;     // blank for characters that only show bubbles
    float pitchCenter = 1.0f;          // centre of the talking sound's pitch
    std::string speechBubbleText;      // all bubble lines, separated by blank lines
    std::vector<std::string> speechBubbleTexts;
    float chanceOfSpeechBubbleText = 1.0f;
    engine::Vector3 speechBubblePosAdjust{};
    engine::Ref<SpeechBubble> speechBubble;

    // Publishes variables to the scripts before a conversation; nothing for a plain NPC.
    virtual void SetDialogueVariables() {}

    // Placeholders until the character's own behaviour lands: the verb, whether it talks,
    // whether it must be faced, and showing or hiding its bubble.
    std::string InteractVerb() const override { return "talk"; }
    bool Interactable() const override { return !dialogueStartNode.empty(); }
    bool MustBeFacing() const override { return !biDirectional; }
    void SetSpeechBubbleActive(bool active, bool facingFront) { (void)active; (void)facingFront; }
};

}  // namespace game
