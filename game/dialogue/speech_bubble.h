// SpeechBubble: the short line a character says when the player targets it, in a world-
// space bubble over the character. It grows in and shrinks away, and turns to read
// correctly from the side the player stands on. Made from the resource template
// "SpeechBubble" (RegisterTemplate builds the house one). Main thread only.
// Depends on the UI, the frame's animation routines and the engine.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace game {

class SpeechBubble : public engine::Clonable<SpeechBubble> {
public:
    static constexpr float FADE_TIME = 0.4f;
    static constexpr float TEXT_PADDING = 10;
    // The house template: canvas units are this many world units.
    static constexpr float WORLD_UNITS_PER_CANVAS_UNIT = 0.01f;
    static constexpr float FONT_SIZE = 28;
    static constexpr float MAX_TEXT_WIDTH = 260;

    engine::Ref<engine::TextLabel> speechText;
    engine::Ref<engine::RectTransform> containerT;   // turned to the player's side
    engine::Ref<engine::RectTransform> backgroundT;  // scaled to show and hide the bubble
    engine::Vector3 initialScale{1, 1, 1};

    void Awake() override;
    void SetText(const std::string& text);
    // Grows the bubble in (turned to the front or the back) or shrinks it away and hides
    // it. A new fade replaces the one running, so the last call always wins.
    void Fade(bool fadeIn, bool facingFront);
    bool Fading() const { return runtime.fadeRoutine.IsRunning(); }

    // Registers the "SpeechBubble" template: a paper bubble with an ink outline and a tail.
    static void RegisterTemplate();

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(speechText);
        remap(containerT);
        remap(backgroundT);
    }

private:
    struct Runtime {
        engine::RoutineHandle fadeRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
