// Test doubles for the dialogue runtime: a map-backed variable store and a view that
// writes what it is shown into a transcript, answering at once or holding its callbacks
// for the test to answer later. Depends on the runtime's seams only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/dialogue/dialogue_view.h"

namespace dialogue_test {

using namespace engine::dialogue;

class MapStorage : public VariableStorage {
public:
    std::map<std::string, Value> values;
    bool TryGetValue(const std::string& name, ValueType type, Value& result) const override {
        auto it = values.find(name);
        if (it == values.end()) return false;
        bool fits = type == ValueType::Any ||
                    (type == ValueType::Text && std::holds_alternative<std::string>(it->second)) ||
                    (type == ValueType::Number && std::holds_alternative<float>(it->second)) ||
                    (type == ValueType::Bool && std::holds_alternative<bool>(it->second));
        if (fits) result = it->second;
        return fits;
    }
    void SetValue(const std::string& name, const std::string& value) override { values[name] = value; }
    void SetValue(const std::string& name, float value) override { values[name] = value; }
    void SetValue(const std::string& name, bool value) override { values[name] = value; }
    void Clear() override { values.clear(); }
    bool Contains(const std::string& name) const override { return values.count(name) != 0; }
    void SetAllVariables(const std::map<std::string, float>& floats, const std::map<std::string, std::string>& strings,
                         const std::map<std::string, bool>& bools, bool) override {
        values.clear();
        for (auto& [k, v] : floats) values[k] = v;
        for (auto& [k, v] : strings) values[k] = v;
        for (auto& [k, v] : bools) values[k] = v;
    }
    using VariableStorage::SetValue;
};

// Writes "L:<text>" for lines, "O:<a>|<b>" for options (a disabled one as "(x)"),
// "start" and "end" for the conversation's edges (the line view only).
class RecordingView : public DialogueView {
public:
    std::vector<std::string>* transcript;
    bool options;
    bool answerAtOnce = true;
    std::vector<int> choices;  // answered in turn; -1 past the end
    size_t nextChoice = 0;
    std::vector<std::function<void()>> heldLines;
    std::vector<std::function<void(int)>> heldOptions;

    RecordingView(std::vector<std::string>* t, bool handlesOptions) : transcript(t), options(handlesOptions) {}

    void DialogueStarted() override {
        if (!options) transcript->push_back("start");
    }
    void DialogueComplete() override {
        if (!options) transcript->push_back("end");
    }
    bool HandlesOptions() const override { return options; }
    void RunLine(const Line& line, std::function<void()> done) override {
        if (options) return done();  // the option view only notes lines, as the game's does
        transcript->push_back("L:" + line.text);
        if (answerAtOnce) done();
        else heldLines.push_back(std::move(done));
    }
    void RunOptions(const std::vector<Option>& list, std::function<void(int)> chosen) override {
        std::string s = "O:";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) s += "|";
            s += list[i].enabled ? list[i].text : "(" + list[i].text + ")";
        }
        transcript->push_back(s);
        if (answerAtOnce) chosen(nextChoice < choices.size() ? choices[nextChoice++] : -1);
        else heldOptions.push_back(std::move(chosen));
    }
};

}  // namespace dialogue_test
