// DialogueRunner: runs a conversation of a parsed program. It walks a node's statements,
// hands each line and each option group to its views and waits for every view to report
// back (a view may answer at once or frames later), reads and writes variables only
// through its VariableStorage, and passes custom commands to the handlers registered by
// name. A conversation ends at the end of its node, at <<stop>>, on Stop(), or at once
// when its start node is missing; each way raises onDialogueComplete exactly once and
// tells the views DialogueComplete. Callbacks from an earlier conversation, or a second
// call of the same callback, are ignored. Main thread only. Knows nothing of the game:
// views, storage and handlers are given to it. Depends on the engine's log, event and
// random generator.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/dialogue/dialogue_program.h"
#include "engine/dialogue/dialogue_view.h"

namespace engine::dialogue {

class DialogueRunner {
public:
    using CommandHandler = std::function<void(const std::vector<std::string>& arguments)>;

    // Statements run without waiting for a view before the runner decides the script loops
    // forever (jumps with no line between them) and stops it.
    static constexpr int MAX_STEPS_WITHOUT_WAIT = 10000;
    // Answers naming a disabled or absent option that are refused (and asked again) in a row
    // before the conversation is stopped.
    static constexpr int MAX_REJECTED_CHOICES = 8;

    DialogueRunner();
    ~DialogueRunner();
    DialogueRunner(const DialogueRunner&) = delete;
    DialogueRunner& operator=(const DialogueRunner&) = delete;

    // Raised when a conversation ends, however it ends.
    Event<> onDialogueComplete;
    // Raised as each node starts, with its title.
    Event<const std::string&> onNodeStart;

    void SetProgram(std::shared_ptr<const Program> program);
    const Program* GetProgram() const { return program.get(); }
    bool NodeExists(const std::string& title) const { return program && program->HasNode(title); }
    // Not owned; must outlive the runner or be replaced first.
    void SetVariableStorage(VariableStorage* storage) { variableStorage = storage; }
    VariableStorage* GetVariableStorage() const { return variableStorage; }
    // Not owned; the runner calls them in the order added.
    void SetViews(std::vector<DialogueView*> views);
    void AddView(DialogueView* view);

    // Replaces any handler of the same name.
    void AddCommandHandler(const std::string& name, CommandHandler handler);
    void RemoveCommandHandler(const std::string& name);

    // Starts at `node`. A conversation already running is stopped first. Returns false,
    // logging an error and ending the conversation at once, when the node does not exist.
    bool Start(const std::string& node);
    // Ends the running conversation (raising completion); nothing when none runs.
    void Stop();
    bool IsRunning() const { return running; }
    const std::string& CurrentNodeName() const { return currentNode; }
    // How many times a node was left (finished, stopped or jumped away from) since the
    // runner was made: within its first run a node reads as not visited.
    int VisitCount(const std::string& node) const;

private:
    struct Frame {
        const std::vector<Statement>* statements;
        size_t next;
    };
    std::shared_ptr<const Program> program;
    VariableStorage* variableStorage = nullptr;
    std::vector<DialogueView*> views;
    std::map<std::string, CommandHandler> handlers;
    std::map<std::string, int> visits;

    bool running = false;
    bool looping = false;  // inside Continue(): callbacks only mark the wait done
    int rejectedChoices = 0;
    int waitingFor = 0;   // views that have not called back yet
    uint64_t waitId = 0;  // which wait a callback belongs to
    std::string currentNode;
    std::vector<Frame> stack;
    // Callbacks hold this weakly, so a view that answers after the runner is gone is ignored.
    std::shared_ptr<DialogueRunner*> self;

    void Continue();
    void Step();
    bool EnterNode(const std::string& title);
    void End();
    void RunLine(const Statement& s);
    void RunOptions(const Statement& s);
    void RunCommand(const Statement& s);
    void Choose(const Statement& s, int index);
    std::function<void()> LineCallback();
    void Arrive(uint64_t id);

    std::string Where(int line) const;
    std::string Render(const TextTemplate& text, int line);
    bool Condition(const ExprPtr& expr, int line);
    bool CallFunction(const std::string& name, const std::vector<Value>& args, Value& result, std::string& error) const;
};

}  // namespace engine::dialogue
