// The conversation glue of a scene and the loading of the shipped scripts. The scripts
// are parsed once per run (scenes are rebuilt on every load; their text does not change),
// and the variable storage is made anew with each scene, so script variables last as long
// as the scene.
#include "game/scenes/dialogue_builder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/dialogue/dialogue_runner.h"
#include "game/dialogue/dialogue_system.h"
#include "game/dialogue/dialogue_ui.h"
#include "game/dialogue/dialogue_variable_storage.h"
#include "game/dialogue/talk_interaction.h"
#include "game/dialogue/weekly_theme_npc.h"

namespace game {

namespace fs = std::filesystem;
using namespace engine::dialogue;

namespace {

// A folder of scripts: one that holds at least one script file.
bool HoldsScripts(const fs::path& dir) {
    std::error_code ec;
    // The error_code overloads make a folder that is missing or cannot be opened count as holding
    // no scripts, instead of throwing.
    if (!fs::is_directory(dir, ec)) return false;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == DialogueBuilder::SCRIPT_EXTENSION) return true;
    return false;
}

}  // namespace

fs::path DialogueBuilder::FindScriptDirectory() {
    std::error_code ec;
    // An unset or empty variable is skipped, and a folder named here without scripts in it does
    // not end the search: the places below are still tried.
    if (const char* dir = std::getenv("OVERPAINT_ASSET_DIR"); dir && *dir) {
        fs::path p = fs::path(dir) / "dialogue";
        if (HoldsScripts(p)) return p;
    }
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the program's folder to the root, nearest first: for /a/build/game it tries
        // /a/build/assets/dialogue, then /a/assets/dialogue, then /assets/dialogue.
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            fs::path p = dir / "assets" / "dialogue";
            if (HoldsScripts(p)) return p;
            // The parent of the root is the root itself, so the path never becomes empty and the
            // loop would not end without this break.
            if (dir == dir.root_path()) break;
        }
    }
    fs::path p = fs::current_path(ec) / "assets" / "dialogue";
    if (HoldsScripts(p)) return p;
    return {};
}

Program DialogueBuilder::LoadScripts(const fs::path& dir, std::vector<ParseError>& errors) {
    Program program;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == SCRIPT_EXTENSION) files.push_back(entry.path());
    if (ec) errors.push_back({dir.string(), 0, 0, "the folder cannot be read: " + ec.message()});
    // Directory iteration has no fixed order; sorting keeps the merge order, and so the order of
    // the reported errors, the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            errors.push_back({file.string(), 0, 0, "the file cannot be read"});
            // One unreadable file costs only its own nodes; the remaining files are still loaded.
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        ParseResult result = DialogueParser::Parse(text.str(), file.string());
        errors.insert(errors.end(), result.errors.begin(), result.errors.end());
        // A file with parse errors is not dropped: whatever program the parser returned for it is
        // merged, and Merge adds its own errors to the same list after the parser's.
        program.Merge(std::move(result.program), errors);
    }
    return program;
}

std::shared_ptr<const Program> DialogueBuilder::ShippedScripts() {
    // A function-local static runs this lambda once, on the first call, and every later scene
    // shares the same read-only program. A failed search is kept too, so scripts added later in
    // the run are not picked up.
    static std::shared_ptr<const Program> shipped = [] {
        fs::path dir = FindScriptDirectory();
        if (dir.empty()) {
            engine::Log::Error("Dialogue scripts not found (assets/dialogue); characters will say nothing");
            // An empty program instead of null, so the runner is still given a program when no
            // folder was found.
            return std::make_shared<const Program>();
        }
        std::vector<ParseError> errors;
        Program program = LoadScripts(dir, errors);
        for (const ParseError& e : errors) engine::Log::Error("Dialogue script: " + e.ToString());
        engine::Log::Info("Dialogue: " + std::to_string(program.nodes.size()) + " nodes from " + dir.string());
        return std::make_shared<const Program>(std::move(program));
    }();
    return shipped;
}

DialogueSystem* DialogueBuilder::Build(engine::Scene scene, DialogueUI* dialogueUI, std::vector<DialogueView*> views) {
    TalkInteraction::Register();
    // The theme herald publishes to whichever scene's store is the current one.
    WeeklyThemeNPC::variableStorage = []() -> VariableStorage* { return DialogueVariableStorage::instance.Get(); };
    engine::GameObject* go = engine::GameObject::Create("DialogueSystem", scene);
    auto* storage = go->AddComponent<DialogueVariableStorage>();
    auto* system = go->AddComponent<DialogueSystem>();
    auto runner = std::make_shared<DialogueRunner>();
    // The runner receives its program, storage and views before the system takes it over. It gets
    // the storage as a plain pointer to a component on the system's own object.
    runner->SetProgram(ShippedScripts());
    runner->SetVariableStorage(storage);
    runner->SetViews(std::move(views));
    system->dialogueUI = engine::Ref<DialogueUI>(dialogueUI);
    system->SetDialogueRunner(std::move(runner));
    system->SetInDialogueMode(false);
    return system;
}

}  // namespace game
