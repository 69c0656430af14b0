// "DialoguePreviewScene": the entrance hall with its characters, the player facing the
// guide and the dialogue panel running a short canned conversation by itself (lines typed
// with markup, then a choice), for looking at the panel and the characters without a
// script. A development scene; the game never loads it.
// Depends on the scene pieces (hall, player, characters, panel) only.
#pragma once

namespace game {

inline constexpr const char* DIALOGUE_PREVIEW_SCENE_NAME = "DialoguePreviewScene";

void RegisterDialoguePreviewScene();

}  // namespace game
