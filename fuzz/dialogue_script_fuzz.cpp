// Fuzzes the dialogue script reader and runner (scripts ship as assets and may be edited
// by anyone with the game's files): every error must point inside the text it names, the
// nodes kept must be the ones their titles say, and every node must run to its end with
// views that answer at once, the option picked by the input's first byte. Depends on the
// engine's dialogue runtime only.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/dialogue/dialogue_parser.h"
#include "engine/dialogue/dialogue_runner.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace engine::dialogue;

class Storage : public VariableStorage {
public:
    std::map<std::string, Value> values;
    bool TryGetValue(const std::string& name, ValueType, Value& result) const override {
        auto it = values.find(name);
        if (it == values.end()) return false;
        result = it->second;
        return true;
    }
    void SetValue(const std::string& name, const std::string& value) override { values[name] = value; }
    void SetValue(const std::string& name, float value) override { values[name] = value; }
    void SetValue(const std::string& name, bool value) override { values[name] = value; }
    void Clear() override { values.clear(); }
    bool Contains(const std::string& name) const override { return values.count(name) != 0; }
    void SetAllVariables(const std::map<std::string, float>&, const std::map<std::string, std::string>&,
                         const std::map<std::string, bool>&, bool) override {}
    using VariableStorage::SetValue;
};

class View : public DialogueView {
public:
    unsigned pick = 0;
    size_t lines = 0;
    bool HandlesOptions() const override { return true; }
    void RunLine(const Line&, std::function<void()> done) override {
        ++lines;
        done();
    }
    void RunOptions(const std::vector<Option>& options, std::function<void(int)> chosen) override {
        FUZZ_CHECK(!options.empty());
        chosen(static_cast<int>(pick++ % options.size()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetSink([](const engine::LogEntry&) {});
        return true;
    }();
    (void)quiet;
    fuzz::FuzzInput input(data, size);
    unsigned pick = input.Pick(256);
    std::string_view text = input.Rest();

    ParseResult result = DialogueParser::Parse(text, "fuzz.dialogue");
    int lineCount = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (const ParseError& e : result.errors) {
        FUZZ_CHECK(e.file == "fuzz.dialogue");
        FUZZ_CHECK(e.line >= 1 && e.line <= lineCount);
        FUZZ_CHECK(e.column >= 1);
        FUZZ_CHECK(!e.message.empty());
    }
    for (const auto& [title, node] : result.program.nodes) FUZZ_CHECK(title == node.title && !title.empty());

    auto program = std::make_shared<const Program>(std::move(result.program));
    Storage storage;
    View view;
    view.pick = pick;
    DialogueRunner runner;
    runner.SetProgram(program);
    runner.SetVariableStorage(&storage);
    runner.SetViews({&view});
    int completions = 0;
    runner.onDialogueComplete.Add([&] { ++completions; });
    int started = 0;
    for (const auto& entry : program->nodes) {
        if (++started > 8) break;
        runner.Start(entry.first);
        FUZZ_CHECK(!runner.IsRunning());
    }
    FUZZ_CHECK(completions == started);
    return 0;
}
