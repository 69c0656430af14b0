// Builds a scene's conversation glue: one object holding the DialogueVariableStorage and
// the DialogueSystem, whose runner is given the game's scripts, that storage and the views
// the caller made (the panel builder's line and option views). The scripts are every
// assets/dialogue/*.dialogue, read once at start-up; a mistake in one is logged with its
// file, line and column, the game goes on, and a character whose node is missing says
// nothing. Main thread only. Depends on the dialogue runtime and the game's dialogue glue;
// it knows no panel or character in particular.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/dialogue/dialogue_parser.h"
#include "engine/dialogue/dialogue_view.h"

namespace game {

class DialogueSystem;
class DialogueUI;

class DialogueBuilder {
public:
    static constexpr const char* SCRIPT_EXTENSION = ".dialogue";

    // The system, its storage and its runner, in `scene`. `dialogueUI` is the panel the
    // system shows and hides (may be null); `views` all get lines, one must take options.
    static DialogueSystem* Build(engine::Scene scene, DialogueUI* dialogueUI,
                                 std::vector<engine::dialogue::DialogueView*> views);

    // The shipped scripts, read and merged on first use; the errors were logged then.
    static std::shared_ptr<const engine::dialogue::Program> ShippedScripts();
    // Every script of `dir`, in file-name order, merged; errors are added to `errors`.
    static engine::dialogue::Program LoadScripts(const std::filesystem::path& dir,
                                                 std::vector<engine::dialogue::ParseError>& errors);
    // assets/dialogue: under $OVERPAINT_ASSET_DIR, beside the program or a parent of it (a
    // build tree), or under the working directory; empty when there is none.
    static std::filesystem::path FindScriptDirectory();
};

}  // namespace game
