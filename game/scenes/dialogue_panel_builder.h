// The on-screen dialogue panel: a flat rounded panel along the bottom of the screen with
// the speaker's name and the line being typed, and the list of options above it. Built
// hidden; the conversation shows it. Its layout follows the screen's shape (wide or
// tall) and dark mode. Returns the two views the dialogue runtime talks to.
// Depends on the dialogue views, the UI factory and the dark-mode theme; nothing of the
// runtime or the characters.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/dialogue/dialogue_option_ui.h"
#include "game/dialogue/dialogue_ui.h"

namespace game {

struct DialoguePanelLook {
    static constexpr int SORTING_ORDER = 300;  // above the HUD, below the settings screen
    static constexpr float MARGIN = 48;
    static constexpr float WIDE_HEIGHT = 240;
    static constexpr float TALL_HEIGHT = 400;
    static constexpr float TEXT_SIZE = 36;
    static constexpr float NAME_SIZE = 32;
    static constexpr float OPTION_TEXT_SIZE = 32;
    static constexpr int MAX_OPTIONS = 6;
};

struct DialoguePanel {
    DialogueUI* dialogueUI = nullptr;            // the line view, on the panel's root
    DialogueOptionUI* dialogueOptionUI = nullptr;  // the option view, on the same root
    engine::GameObject* root = nullptr;          // shown while talking
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* body = nullptr;       // the panel along the bottom
    engine::TextLabel* speakerName = nullptr;
};

DialoguePanel BuildDialoguePanel(engine::Scene scene);

}  // namespace game
