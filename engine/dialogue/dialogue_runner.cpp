// The dialogue runner's walk through a program. A conversation is a stack of statement
// lists (the node's body, the arm of a conditional, the body of a chosen option); the walk
// runs statements until one has to wait for the views, and resumes when the last of them
// calls back, whether that happens inside the hand-over or frames later. Depends on the
// engine's log, event and random generator and on the dialogue program and expressions.
#include "engine/dialogue/dialogue_runner.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/dialogue/dialogue_expression.h"

namespace engine::dialogue {

// The shared pointer holds the address of this runner, not the runner itself, so callbacks can
// test through a weak copy whether the runner still exists without keeping it alive.
DialogueRunner::DialogueRunner() : self(std::make_shared<DialogueRunner*>(this)) {}

DialogueRunner::~DialogueRunner() {
    // Views and listeners may be gone already; a runner destroyed mid-conversation ends silently.
    self.reset();
}

// Stopping comes before the swap because stack frames and a pending option group point into the
// old program. End() clears the frames and outdates the callbacks while that program is still
// held.
void DialogueRunner::SetProgram(std::shared_ptr<const Program> p) {
    if (running) Stop();
    program = std::move(p);
}

void DialogueRunner::SetViews(std::vector<DialogueView*> v) { views = std::move(v); }

void DialogueRunner::AddView(DialogueView* view) {
    if (view) views.push_back(view);
}

void DialogueRunner::AddCommandHandler(const std::string& name, CommandHandler handler) {
    handlers[name] = std::move(handler);
}

void DialogueRunner::RemoveCommandHandler(const std::string& name) { handlers.erase(name); }

int DialogueRunner::VisitCount(const std::string& node) const {
    auto it = visits.find(node);
    return it == visits.end() ? 0 : it->second;
}

bool DialogueRunner::Start(const std::string& node) {
    if (running) Stop();
    running = true;
    waitingFor = 0;
    // A new id makes callbacks handed out in an earlier conversation fail the comparison with
    // waitId.
    ++waitId;
    // The loop walks a copy, so a view may add or replace views from inside the call without
    // invalidating the iteration.
    for (DialogueView* v : std::vector<DialogueView*>(views)) v->DialogueStarted();
    if (!running) return false;  // a view stopped it straight away
    if (node.empty()) {
        Log::Error("Dialogue: no start node was given");
        End();
        return false;
    }
    if (!EnterNode(node)) {
        End();
        return false;
    }
    // When Start() is called from a command handler, the outer Continue() is still looping. This
    // call then returns at once, and the outer loop walks the new stack after the handler returns.
    Continue();
    return true;
}

void DialogueRunner::Stop() { End(); }

// All state is reset before anyone is told. Clearing running first makes a nested Stop() from a
// view or listener return at the guard, and counting the visit first lets listeners read the
// updated VisitCount().
void DialogueRunner::End() {
    if (!running) return;
    running = false;
    stack.clear();
    waitingFor = 0;
    ++waitId;
    // currentNode is empty until a node has been entered, so a conversation that fails on its
    // start node counts no visit.
    if (!currentNode.empty()) ++visits[currentNode];
    currentNode.clear();
    rejectedChoices = 0;
    for (DialogueView* v : std::vector<DialogueView*>(views)) v->DialogueComplete();
    onDialogueComplete.Invoke();
}

// Nothing changes when the title is missing: currentNode still names the node being left, which
// the error message uses and End() then counts. On success the old node's visit is counted before
// the new title replaces it.
bool DialogueRunner::EnterNode(const std::string& title) {
    const Node* node = program ? program->FindNode(title) : nullptr;
    if (!node) {
        std::string from = currentNode.empty() ? std::string() : " (jumped to from '" + currentNode + "')";
        Log::Error("Dialogue: there is no node named '" + title + "'" + from);
        return false;
    }
    if (!currentNode.empty()) ++visits[currentNode];
    currentNode = title;
    // A jump drops every enclosing frame, so the script never returns to the statements after it.
    stack.clear();
    stack.push_back({&node->body, 0});
    onNodeStart.Invoke(title);
    return true;
}

void DialogueRunner::Continue() {
    // A view that answers inside the hand-over gets here through Arrive() or Choose(). Returning
    // lets the outer loop carry on, instead of nesting one walk deeper for each line answered at
    // once.
    if (looping) return;  // the walk below goes on by itself
    looping = true;
    // Hold the program: a handler may replace it while its statements are being walked.
    std::shared_ptr<const Program> keep = program;
    int steps = 0;
    while (running && waitingFor == 0) {
        // A node that only jumps to itself uses one step per round: 10000 jumps run, and the next
        // round ends the conversation. Popping a finished list also costs a step.
        if (++steps > MAX_STEPS_WITHOUT_WAIT) {
            Log::Error("Dialogue: node '" + currentNode + "' runs on without a line or a choice; stopping it");
            End();
            break;
        }
        Step();
    }
    looping = false;
}

void DialogueRunner::Step() {
    if (stack.empty()) {
        End();
        return;
    }
    Frame& frame = stack.back();
    if (frame.next >= frame.statements->size()) {
        stack.pop_back();
        return;
    }
    // The index moves on before the statement runs, so a list resumes after it. With a body of an
    // If and a Line, the If sets next to 1 and pushes its arm; once the arm is popped, the Line
    // runs. Pushing or clearing the stack invalidates frame, but s lives in the program and stays
    // usable.
    const Statement& s = (*frame.statements)[frame.next++];
    switch (s.kind) {
        case Statement::Kind::Line: RunLine(s); break;
        case Statement::Kind::Options: RunOptions(s); break;
        case Statement::Kind::Set: {
            EvalContext ctx{variableStorage, [this](const std::string& n, const std::vector<Value>& a, Value& r,
                                                    std::string& e) { return CallFunction(n, a, r, e); }};
            EvalResult r = Evaluate(*s.expr, ctx);
            // Each failure here is logged and leaves the variable as it was, and the script goes
            // on with the next statement. The type held by the result picks the SetValue overload.
            if (!r.Ok()) {
                Log::Error("Dialogue: " + Where(s.line) + ": " + r.error);
            } else if (!r.value) {
                Log::Error("Dialogue: " + Where(s.line) + ": " + s.name + " is set from a variable that was never set");
            } else if (!variableStorage) {
                Log::Error("Dialogue: no variable storage to set " + s.name + " in");
            } else if (const auto* text = std::get_if<std::string>(&*r.value)) {
                variableStorage->SetValue(s.name, *text);
            } else if (const auto* b = std::get_if<bool>(&*r.value)) {
                variableStorage->SetValue(s.name, *b);
            } else {
                variableStorage->SetValue(s.name, std::get<float>(*r.value));
            }
            break;
        }
        case Statement::Kind::If:
            for (const Branch& arm : s.branches) {
                // Condition() dereferences its expression, so the null test for an `else` arm must
                // come first. A condition that fails to evaluate counts as false and the next arm
                // is tried; with no match nothing is pushed.
                if (!arm.condition || Condition(arm.condition, arm.line)) {
                    stack.push_back({&arm.body, 0});
                    break;
                }
            }
            break;
        case Statement::Kind::Jump: {
            std::string target = Render(s.text, s.line);
            if (!EnterNode(target)) End();
            break;
        }
        case Statement::Kind::Stop: End(); break;
        case Statement::Kind::Command: RunCommand(s); break;
    }
}

void DialogueRunner::RunLine(const Statement& s) {
    Line line{Render(s.text, s.line), currentNode, s.line};
    if (views.empty()) return;
    // The full count is set before the first view is called. With two views, one answering at once
    // brings it from 2 to 1, not to 0, so the walk cannot move on before the second has the line.
    waitingFor = static_cast<int>(views.size());
    // The id must be raised before LineCallback() is called, since that captures the current
    // waitId.
    uint64_t id = ++waitId;
    for (DialogueView* v : std::vector<DialogueView*>(views)) {
        if (!running || waitId != id) break;  // a view ended the conversation
        v->RunLine(line, LineCallback());
    }
}

std::function<void()> DialogueRunner::LineCallback() {
    std::weak_ptr<DialogueRunner*> weak = self;
    uint64_t id = waitId;
    // Copies of a std::function share this flag through the pointer. Without it, one view calling
    // twice would use up another view's answer.
    auto called = std::make_shared<bool>(false);
    return [weak, id, called] {
        if (*called) return;
        *called = true;
        if (auto runner = weak.lock()) (*runner)->Arrive(id);
    };
}

void DialogueRunner::Arrive(uint64_t id) {
    if (!running || id != waitId || waitingFor == 0) return;
    if (--waitingFor == 0) Continue();
}

void DialogueRunner::RunOptions(const Statement& s) {
    std::vector<Option> options;
    bool anyEnabled = false;
    for (const Branch& b : s.branches) {
        // Disabled options stay in the list so that positions match s.branches: with the second of
        // three disabled, choosing the third still gives index 2 and branches[2].
        Option o{Render(b.text, b.line), !b.condition || Condition(b.condition, b.line)};
        anyEnabled = anyEnabled || o.enabled;
        options.push_back(std::move(o));
    }
    if (!anyEnabled) return;  // nothing can be chosen: the script goes on after the group
    DialogueView* optionView = nullptr;
    // Only the first view that handles options gets the group, which is why the wait below is for
    // one answer, however many views there are.
    for (DialogueView* v : views)
        if (v->HandlesOptions()) {
            optionView = v;
            break;
        }
    if (!optionView) {
        Log::Error("Dialogue: " + Where(s.line) + ": options, but no view shows options; stopping");
        End();
        return;
    }
    waitingFor = 1;
    uint64_t id = ++waitId;
    std::weak_ptr<DialogueRunner*> weak = self;
    auto called = std::make_shared<bool>(false);
    // The group points into the program. The running and waitId checks in the callback come before
    // its use, so an answer to an ended conversation never reaches it.
    const Statement* group = &s;
    optionView->RunOptions(options, [weak, id, called, group](int index) {
        if (*called) return;
        *called = true;
        auto runner = weak.lock();
        if (!runner) return;
        DialogueRunner& r = **runner;
        if (!r.running || id != r.waitId) return;
        r.Choose(*group, index);
    });
}

void DialogueRunner::Choose(const Statement& group, int index) {
    bool valid = index >= 0 && index < static_cast<int>(group.branches.size());
    const Branch* chosen = valid ? &group.branches[static_cast<size_t>(index)] : nullptr;
    // The condition is evaluated again with the variables as they are now, so an option that was
    // enabled when offered can still be refused.
    if (chosen && chosen->condition && !Condition(chosen->condition, chosen->line)) chosen = nullptr;
    if (!chosen) {
        // Refusals 1 to 8 ask again and the ninth in a row ends the conversation; a valid choice
        // resets the count. The message is built before End(), which clears the node name Where()
        // needs.
        if (++rejectedChoices > MAX_REJECTED_CHOICES) {
            Log::Error("Dialogue: " + Where(group.line) +
                       ": the option view keeps choosing what cannot be chosen; stopping");
            End();
            return;
        }
        // Offer the same choice again rather than take one the script does not allow.
        Log::Warning("Dialogue: " + Where(group.line) + ": option " + std::to_string(index) +
                     " cannot be chosen; asking again");
        waitingFor = 0;
        RunOptions(group);
        return;
    }
    waitingFor = 0;
    rejectedChoices = 0;
    // The frame below already points past the group, so the script continues there once the
    // option's body is done.
    stack.push_back({&chosen->body, 0});
    Continue();
}

void DialogueRunner::RunCommand(const Statement& s) {
    std::vector<std::string> args;
    for (const TextTemplate& a : s.arguments) args.push_back(Render(a, s.line));
    auto it = handlers.find(s.name);
    if (it == handlers.end()) {
        Log::Warning("Dialogue: " + Where(s.line) + ": no handler for the command <<" + s.name + ">>");
        return;
    }
    CommandHandler handler = it->second;  // a handler may replace itself
    // Commands do not wait: the walk goes on when the handler returns. The handler may stop or
    // restart the conversation, since Continue() checks running again before the next step.
    handler(args);
}

std::string DialogueRunner::Where(int line) const {
    const Node* node = program ? program->FindNode(currentNode) : nullptr;
    std::string file = node ? node->file : std::string("?");
    return file + ":" + std::to_string(line) + " (node '" + currentNode + "')";
}

// A hole that fails to evaluate is logged and left out, and one without a value is left out
// silently; the rest of the text is still built.
std::string DialogueRunner::Render(const TextTemplate& text, int line) {
    std::string out;
    EvalContext ctx{variableStorage, [this](const std::string& n, const std::vector<Value>& a, Value& r,
                                            std::string& e) { return CallFunction(n, a, r, e); }};
    for (const TextTemplate::Segment& seg : text.segments) {
        if (!seg.expr) {
            out += seg.literal;
            continue;
        }
        EvalResult r = Evaluate(*seg.expr, ctx);
        if (!r.Ok()) {
            Log::Error("Dialogue: " + Where(line) + ": " + r.error);
            continue;
        }
        if (r.value) out += FormatValue(*r.value);
    }
    return out;
}

// Only a bool true passes. An expression without a value is false with no message, while a number
// or text is false with an error, so 1 does not count as true.
bool DialogueRunner::Condition(const ExprPtr& expr, int line) {
    EvalContext ctx{variableStorage, [this](const std::string& n, const std::vector<Value>& a, Value& r,
                                            std::string& e) { return CallFunction(n, a, r, e); }};
    EvalResult r = Evaluate(*expr, ctx);
    if (!r.Ok()) {
        Log::Error("Dialogue: " + Where(line) + ": " + r.error);
        return false;
    }
    if (!r.value) return false;
    if (const auto* b = std::get_if<bool>(&*r.value)) return *b;
    Log::Error("Dialogue: " + Where(line) + ": a condition must be a bool, not " + ValueKindName(*r.value));
    return false;
}

bool DialogueRunner::CallFunction(const std::string& name, const std::vector<Value>& args, Value& result,
                                  std::string& error) const {
    auto number = [&](size_t i, float& out) {
        if (i >= args.size() || !std::holds_alternative<float>(args[i])) return false;
        out = std::get<float>(args[i]);
        return true;
    };
    auto text = [&](size_t i, std::string& out) {
        if (i >= args.size() || !std::holds_alternative<std::string>(args[i])) return false;
        out = std::get<std::string>(args[i]);
        return true;
    };
    if (name == "dice") {
        float sides = 0;
        // Written as a negated comparison so that NaN is refused too. The upper limit keeps the
        // conversion to int in range.
        if (args.size() != 1 || !number(0, sides) || !(sides >= 1.0f) || sides > 1e6f) {
            error = "dice() takes one number of sides, at least 1";
            return false;
        }
        // The cast drops any fraction: dice(6) and dice(6.7) both ask for Range(1, 7).
        result = static_cast<float>(Random::Range(1, static_cast<int>(sides) + 1));
        return true;
    }
    if (name == "random") {
        if (!args.empty()) {
            error = "random() takes nothing";
            return false;
        }
        result = Random::value();
        return true;
    }
    if (name == "visited" || name == "visited_count") {
        std::string node;
        if (args.size() != 1 || !text(0, node)) {
            error = name + "() takes one node name as text";
            return false;
        }
        // A title that no node has also reads as 0, so a misspelt name gives false or 0 rather
        // than an error.
        int count = VisitCount(node);
        if (name == "visited") result = count > 0;
        else result = static_cast<float>(count);
        return true;
    }
    error = "unknown function " + name + "()";
    return false;
}

}  // namespace engine::dialogue
