// The shipped scripts and their loading: every file reads without a mistake, every
// character's start node is there, every jump lands, the lines fit the panel and use only
// the markup it knows, and every conversation runs to its end down each way through it.
// Then the loader itself: mistakes in one file name that file and position, and the
// other scripts still work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/dialogue/dialogue_runner.h"
#include "game/scenes/dialogue_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::dialogue;

// The start nodes the characters are built with.
const char* const CAST_START_NODES[] = {"Guide",     "ThemeHerald", "Critic", "Restorer",
                                        "Collector", "Doorkeeper",  "Ghost",  "Guard"};
// What one screen of the panel holds.
constexpr size_t MAX_VISIBLE_LINE = 110;

// Loads the scripts on the first call and keeps them for the whole run, so the reference stays
// valid in every test. Parse errors are reported inside that first call and therefore count
// against whichever test asks first; later callers get the kept program without hearing of them
// again.
const Program& Shipped() {
    static Program program = [] {
        std::vector<ParseError> errors;
        Program p = game::DialogueBuilder::LoadScripts(fs::path(OVERPAINT_SOURCE_DIR) / "assets" / "dialogue", errors);
        for (const ParseError& e : errors) ADD_FAILURE() << e.ToString();
        return p;
    }();
    return program;
}

// Walks every statement of a body, options and arms included.
template <class F>
void Walk(const std::vector<Statement>& body, F&& visit) {
    // A statement is visited before the bodies of its branches. The visitor is handed down by
    // name, not forwarded, so one and the same object serves every depth.
    for (const Statement& s : body) {
        visit(s);
        for (const Branch& b : s.branches) Walk(b.body, visit);
    }
}

// Gives the text with each expression replaced by holeWidth letters x, since its value is known
// only at run time. With a width of 16, "Hi {$name}!" becomes 3 + 16 + 1 = 20 characters; with 0
// only the fixed text is left.
std::string Literal(const TextTemplate& t, size_t holeWidth) {
    std::string s;
    for (const auto& seg : t.segments) s += seg.expr ? std::string(holeWidth, 'x') : seg.literal;
    return s;
}

TEST(ShippedDialogue, EveryCharacterHasItsStartNode) {
    for (const char* node : CAST_START_NODES) EXPECT_TRUE(Shipped().HasNode(node)) << node;
}

TEST(ShippedDialogue, JumpsLandAndLinesFitThePanelWithKnownMarkup) {
    const std::regex tag("<[^>]*>");
    // Matched against a whole tag, so a partly right one fails: <sp:20> passes, <sp:> lacks its
    // digit.
    const std::regex known("<(p:(tiny|short|normal|long|read)|sp:[0-9]+|anim:(wave|shake)|/anim)>");
    for (const auto& [title, node] : Shipped().nodes) {
        Walk(node.body, [&](const Statement& s) {
            std::string where = node.file + ":" + std::to_string(s.line);
            if (s.kind == Statement::Kind::Jump) {
                // An expression adds nothing here, so a jump passes only when its fixed text alone
                // names a node.
                EXPECT_TRUE(Shipped().HasNode(Literal(s.text, 0))) << where;
            }
            std::vector<std::string> texts;
            // Each expression is charged 16 characters, so a line with two of them has 110 - 32 =
            // 78 left for its fixed text.
            if (s.kind == Statement::Kind::Line) texts.push_back(Literal(s.text, 16));
            if (s.kind == Statement::Kind::Options)
                for (const Branch& b : s.branches) texts.push_back(Literal(b.text, 16));
            for (const std::string& text : texts) {
                int starts = 0, ends = 0;
                for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator();
                     ++it) {
                    std::string t = it->str();
                    EXPECT_TRUE(std::regex_match(t, known)) << where << ": " << t;
                    // Searching backwards from position 0 can only match at the very start, which
                    // makes this a starts-with test.
                    starts += t.rfind("<anim:", 0) == 0;
                    ends += t == "</anim>";
                }
                // Counted per text, so an animation has to be closed in the line or option that
                // opened it.
                EXPECT_EQ(starts, ends) << where;
                // Tags are taken out first because only what the player sees counts against the
                // limit. The size is in bytes, so an accented letter in UTF-8 counts more than
                // once.
                std::string visible = std::regex_replace(text, tag, "");
                EXPECT_LE(visible.size(), MAX_VISIBLE_LINE) << where << ": " << visible;
                EXPECT_FALSE(visible.empty()) << where;
            }
        });
    }
}

// Lines answered at once; the options chosen by a rule, then the last one (the way out
// of every menu) once a conversation has made enough choices.
class AutoView : public DialogueView {
public:
    // 0 takes the first option every time, 1 goes round by the number of choices made, and any
    // other value jumps about: in menus of four it picks 2, 1, 0, 3.
    int rule = 0;
    int choices = 0;
    std::vector<std::string> lines;
    bool HandlesOptions() const override { return true; }
    void RunLine(const Line& line, std::function<void()> done) override {
        lines.push_back(line.text);
        // Answering inside the call keeps the runner going without frames, so a whole conversation
        // is over when Start returns.
        done();
    }
    void RunOptions(const std::vector<Option>& options, std::function<void(int)> chosen) override {
        int n = static_cast<int>(options.size());
        int pick = n - 1;
        // The count rises before the test, so the rule decides the first 11 choices and the
        // twelfth onwards takes the last option. Without that limit, rule 0 could circle for ever
        // in a menu whose first entry leads back to it.
        if (++choices < 12) pick = rule == 0 ? 0 : (rule == 1 ? (choices % n) : (choices * 7 + 3) % n);
        // A disabled pick falls back to the last option, which is taken without a look at its own
        // state; menus therefore need a last option that is enabled.
        if (!options[static_cast<size_t>(pick)].enabled) pick = n - 1;
        chosen(pick);
    }
};

// Keeps the variables in a plain map that outlives each runner, so one talk can leave something
// behind for the next and a test can read it directly.
class MapStore : public VariableStorage {
public:
    std::map<std::string, Value> values;
    // The wanted type is ignored, and result is left untouched when the name is unknown.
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

TEST(ShippedDialogue, EveryConversationRunsToItsEndWithoutAnError) {
    // A fixed seed makes random picks repeat, so a failing run can be had again.
    engine::Random::InitState(11);
    auto program = std::make_shared<const Program>(Shipped());
    for (const char* node : CAST_START_NODES) {
        for (const char* theme : {"", "Lighthouses"}) {
            MapStore store;  // one scene: talks repeat with the variables kept
            store.SetValue("$weeklyThemeName", theme);
            store.SetValue("$weeklyThemeRemainingTime", *theme ? "are 2 days and 5 hours" : "");
            // Nine talks share one store: three rules with three talks each. Over eight characters
            // and two themes that makes 144 conversations.
            for (int rule = 0; rule < 3; ++rule) {
                for (int talk = 0; talk < 3; ++talk) {
                    SCOPED_TRACE(std::string(node) + " theme '" + theme + "' rule " + std::to_string(rule) + " talk " +
                                 std::to_string(talk));
                    // Made anew for each talk and before the runner, so the counts below cover
                    // this talk alone, setup included.
                    engine::LogCapture log;
                    AutoView view;
                    view.rule = rule;
                    DialogueRunner runner;
                    runner.SetProgram(program);
                    runner.SetVariableStorage(&store);
                    runner.SetViews({&view});
                    // Gives the command a handler that does nothing, as there is no door in this
                    // test.
                    runner.AddCommandHandler("OpenExitDoor", [](const std::vector<std::string>&) {});
                    runner.Start(node);
                    EXPECT_FALSE(runner.IsRunning());
                    EXPECT_FALSE(view.lines.empty());
                    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
                }
            }
        }
    }
}

TEST(ShippedDialogue, TheGuideRemembersThePlayerAndTheCriticTheirTaste) {
    auto program = std::make_shared<const Program>(Shipped());
    MapStore store;
    // Runner and view are new for each talk and only the store is shared, so a talk can differ
    // from the one before only through its variables or a random pick.
    auto talk = [&](const char* node, int rule) {
        AutoView view;
        view.rule = rule;
        DialogueRunner runner;
        runner.SetProgram(program);
        runner.SetVariableStorage(&store);
        runner.SetViews({&view});
        runner.Start(node);
        return view.lines;
    };
    // Declarators are initialised from left to right, so the first talk is over before the second
    // begins.
    std::vector<std::string> first = talk("Guide", 2), second = talk("Guide", 2);
    EXPECT_NE(first.at(0), second.at(0)) << "the guide greets a returning player as new";
    // Rule 0 takes the first option each time, and that is the answer expected to store "colour".
    talk("Critic", 0);
    ASSERT_EQ(std::get<std::string>(store.values.at("$critic_taste")), "colour");
    std::vector<std::string> again = talk("Critic", 2);
    EXPECT_NE(again.at(0).find("colour"), std::string::npos) << again.at(0);
}

class ScriptFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("dialogue_scripts_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a loader reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    fs::path dir;
};

TEST_F(ScriptFolder, AMistakeNamesItsFileAndPositionAndTheRestStillLoads) {
    Write("a.dialogue", "title: Good\n---\nFine.\n===\n");
    Write("b.dialogue", "title: Broken\n---\nHi {$name\n===\ntitle: AlsoGood\n---\n===\n");
    Write("c.dialogue", "title: Good\n---\nAgain.\n===\n");
    Write("notes.txt", "not a script");
    std::vector<ParseError> errors;
    Program p = game::DialogueBuilder::LoadScripts(dir, errors);
    // One error for the unclosed brace in b and one for the second "Good" in c; the .txt file adds
    // none.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].file, (dir / "b.dialogue").string());
    EXPECT_EQ(errors[0].line, 3);
    // Columns count from 1: H, i and the space take 1 to 3, so 4 is the opening brace, not the
    // line end where the closing one is missed.
    EXPECT_EQ(errors[0].column, 4);
    EXPECT_EQ(errors[1].file, (dir / "c.dialogue").string());
    EXPECT_NE(errors[1].message.find("already defined"), std::string::npos);
    EXPECT_TRUE(p.HasNode("Good"));
    // This node follows the broken one in the same file, so reading has to pick up again at the
    // next title.
    EXPECT_TRUE(p.HasNode("AlsoGood"));
    EXPECT_FALSE(p.HasNode("Broken"));
    // Of two nodes with one title the first loaded stays, and files load in name order.
    EXPECT_EQ(p.FindNode("Good")->file, (dir / "a.dialogue").string());
}

TEST_F(ScriptFolder, TheShippedFolderIsFoundFromTheEnvironmentFirst) {
    Write("x.dialogue", "title: X\n---\n===\n");
    fs::create_directories(dir / "dialogue");
    // The lookup adds "dialogue" to the folder in the variable, so the script has to lie one level
    // down.
    fs::rename(dir / "x.dialogue", dir / "dialogue" / "x.dialogue");
    const char* old = std::getenv("OVERPAINT_ASSET_DIR");
    // Copied before setenv, which may make the pointer from getenv invalid; after that, old serves
    // only to tell whether the variable was set.
    std::string saved = old ? old : "";
    setenv("OVERPAINT_ASSET_DIR", dir.c_str(), 1);
    EXPECT_EQ(game::DialogueBuilder::FindScriptDirectory(), dir / "dialogue");
    if (old) setenv("OVERPAINT_ASSET_DIR", saved.c_str(), 1);
    else unsetenv("OVERPAINT_ASSET_DIR");
    // Without it, the program's own tree: the folder of the shipped scripts.
    if (!old) {
        EXPECT_TRUE(fs::exists(game::DialogueBuilder::FindScriptDirectory() / "guide.dialogue"));
    }
}

}  // namespace
