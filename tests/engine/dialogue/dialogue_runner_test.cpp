// The runner against small scripts: each case is a script, the choices the player makes
// and the transcript the views must see; then the waiting rules (every view must answer,
// stale and repeated answers are ignored), completion and the runaway-script guard.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/dialogue/dialogue_parser.h"
#include "engine/dialogue/dialogue_runner.h"
#include "tests/engine/dialogue/dialogue_test_support.h"

namespace {

using namespace engine::dialogue;
using dialogue_test::MapStorage;
using dialogue_test::RecordingView;
using Transcript = std::vector<std::string>;

// A parse error fails the test but does not stop it; the program is still returned with the nodes
// that could be read. This keeps a typo in a test script from passing as odd runner behaviour.
std::shared_ptr<const Program> Load(const std::string& source) {
    ParseResult r = DialogueParser::Parse(source, "case.dialogue");
    for (const ParseError& e : r.errors) ADD_FAILURE() << e.ToString();
    return std::make_shared<const Program>(std::move(r.program));
}

// The order of the members matters. The views take the address of the transcript, and the runner
// holds pointers to the storage and the views, so it is declared after them and destroyed before
// them. The callbacks capture this, so a fixture must stay where it was built.
struct Fixture {
    Transcript transcript;
    MapStorage storage;
    RecordingView lines{&transcript, false};
    RecordingView options{&transcript, true};
    DialogueRunner runner;
    int completions = 0;
    explicit Fixture(const std::string& script) {
        runner.SetProgram(Load(script));
        runner.SetVariableStorage(&storage);
        // Both views are told about each line. The option view answers lines at once without
        // recording them, so a line appears in the transcript once.
        runner.SetViews({&lines, &options});
        runner.onDialogueComplete.Add([this] { ++completions; });
        // The brackets make the split visible: open "{$who} now" {1 + 1} arrives as [open][the
        // door now][2], so quotes hold an argument together and holes are filled in before the
        // handler sees it.
        runner.AddCommandHandler("Say", [this](const std::vector<std::string>& args) {
            std::string s = "C:";
            for (const std::string& a : args) s += "[" + a + "]";
            transcript.push_back(s);
        });
    }
};

struct ScriptCase {
    const char* name;
    const char* script;
    // Indexes into the options as shown, disabled ones included, one for each time a group is
    // presented. Past the end the view answers -1.
    std::vector<int> choices;
    Transcript expected;
    const char* loggedError = nullptr;  // some error line must contain this
};

// Some expectations need tracing. With $n = 2, the second set gives 2 * 3 + 1 = 7, hence 3.5 for
// the half, 3 for the remainder by 4 and true for $n > 6. Choosing the disabled option is refused
// and the same group is shown again, so its O: entry appears twice. A group with no enabled option
// is never shown. After the jump, A counts as visited, while B, still in its first visit, counts
// 0.
const ScriptCase CASES[] = {
    {"lines_then_end", "title: A\n---\nHello.\nBye.\n===\n", {}, {"start", "L:Hello.", "L:Bye.", "end"}},
    {"option_bodies_and_after",
     "title: A\n---\nPick.\n-> Red\n    You like red.\n-> Blue\n    You like blue.\n    Really.\nAfter.\n===\n",
     {1},
     {"start", "L:Pick.", "O:Red|Blue", "L:You like blue.", "L:Really.", "L:After.", "end"}},
    {"nested_options",
     "title: A\n---\n-> Outer\n    -> Inner one\n        One.\n    -> Inner two\n        Two.\n    Back out.\n-> "
     "Other\nDone.\n===\n",
     {0, 1},
     {"start", "O:Outer|Other", "O:Inner one|Inner two", "L:Two.", "L:Back out.", "L:Done.", "end"}},
    {"disabled_option_keeps_its_place_and_is_refused",
     "title: A\n---\n<<set $rich to false>>\n-> Buy <<if $rich>>\n    Bought.\n-> Leave\n    Left.\n===\n",
     {0, 1},
     {"start", "O:(Buy)|Leave", "O:(Buy)|Leave", "L:Left.", "end"}},
    {"group_with_nothing_to_choose_is_passed_over",
     "title: A\n---\n-> Secret <<if $knows>>\n    Psst.\nMoving on.\n===\n",
     {},
     {"start", "L:Moving on.", "end"}},
    {"each_kind_of_variable_and_interpolation",
     "title: A\n---\n<<set $n to 2>>\n<<set $n = $n * 3 + 1>>\n<<set $name to \"Pim\">>\n<<set $ok to $n > 6>>\n"
     "{$name} has {$n} brushes, {$n / 2} each hand. Ok: {$ok}.\n{\"Hi \" + $name + \"!\"} {$n % 4} {-$n}\n===\n",
     {},
     {"start", "L:Pim has 7 brushes, 3.5 each hand. Ok: true.", "L:Hi Pim! 3 -7", "end"}},
    {"if_elseif_else_take_one_arm",
     "title: A\n---\n<<set $mood to \"grumpy\">>\n<<if $mood is \"happy\">>\nYay.\n<<elseif $mood == \"grumpy\" and "
     "not false>>\n"
     "Hmph.\n<<if 1 < 2 or $nothing>>\nInner.\n<<endif>>\n<<else>>\nMeh.\n<<endif>>\nEnd.\n===\n",
     {},
     {"start", "L:Hmph.", "L:Inner.", "L:End.", "end"}},
    {"unset_variables_read_as_empty",
     "title: A\n---\n[{$ghost}]\n<<if $ghost>>\nNever.\n<<endif>>\n<<if not $ghost and $ghost == 0 and $ghost != "
     "\"x\">>\nEmpty.\n<<endif>>\n"
     "<<set $count to $count + 1>>\n{$count}\n===\n",
     {},
     {"start", "L:[]", "L:Empty.", "L:1", "end"}},
    {"jump_and_visited",
     "title: A\n---\nIn A.\n<<jump B>>\nNever.\n===\ntitle: B\n---\nIn B, A visited: {visited(\"A\")}, B: "
     "{visited_count(\"B\")}.\n===\n",
     {},
     {"start", "L:In A.", "L:In B, A visited: true, B: 0.", "end"}},
    {"stop_ends_at_once", "title: A\n---\nOne.\n<<stop>>\nTwo.\n===\n", {}, {"start", "L:One.", "end"}},
    {"stop_inside_an_option",
     "title: A\n---\n-> Go\n    Went.\n    <<stop>>\n-> Stay\nAfter.\n===\n",
     {0},
     {"start", "O:Go|Stay", "L:Went.", "end"}},
    {"commands_get_split_and_interpolated_arguments",
     "title: A\n---\n<<set $who to \"the door\">>\n<<Say open \"{$who} now\" {1 + 1}>>\n<<Unknown 1 2>>\nStill "
     "here.\n===\n",
     {},
     {"start", "C:[open][the door now][2]", "L:Still here.", "end"},
     "no handler for the command <<Unknown>>"},
    {"comments_and_headers_do_not_speak",
     "// a file comment\ntitle: A\ncolor: blue // a header comment\n---\nHi. // said, not this\n// nothing\n-> Ok // "
     "chosen\n===\n",
     {0},
     {"start", "L:Hi.", "O:Ok", "end"}},
    {"brace_inside_a_hole_text_does_not_close_it",
     "title: A\n---\n[{\"}\" + \"{\"}]\n===\n",
     {},
     {"start", "L:[}{]", "end"}},
    {"escaped_braces_stay_text",
     "title: A\n---\nA \\{literal\\} brace and a \\n break.\n===\n",
     {},
     {"start", "L:A {literal} brace and a \\n break.", "end"}},
    {"jump_to_a_missing_node_ends",
     "title: A\n---\nHi.\n<<jump Nowhere>>\n===\n",
     {},
     {"start", "L:Hi.", "end"},
     "no node named 'Nowhere'"},
    {"type_errors_are_logged_and_skipped",
     "title: A\n---\n<<set $x to \"a\" - 1>>\n[{$x}]\n<<if 3>>\nNo.\n<<endif>>\n{1 / 0}ok\n===\n",
     {},
     {"start", "L:[]", "L:ok", "end"},
     "cannot apply '-' to text and number"},
};

class RunnerScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(RunnerScript, ViewsSeeTheTranscript) {
    const ScriptCase& c = GetParam();
    // The capture is set up before the fixture, so messages from loading the script count as well
    // as those from the run.
    engine::LogCapture log;
    Fixture f(c.script);
    // The choices must be in place before Start(): the views answer at once, so the whole
    // conversation plays out inside that call.
    f.options.choices = c.choices;
    f.runner.Start("A");
    EXPECT_EQ(f.transcript, c.expected);
    EXPECT_FALSE(f.runner.IsRunning());
    EXPECT_EQ(f.completions, 1);
    if (c.loggedError) {
        // The expected text may come as an error or as a warning; the table does not say which.
        bool found = log.Contains(engine::LogLevel::Error, c.loggedError) ||
                     log.Contains(engine::LogLevel::Warning, c.loggedError);
        EXPECT_TRUE(found) << c.loggedError;
    } else {
        // A case that expects no message must log no errors, though warnings are let through.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunnerScript, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogueRunner, VariablesAreWrittenWithTheirKinds) {
    Fixture f("title: A\n---\n<<set $n to 1.5>>\n<<set $t to \"x\">>\n<<set $b to true>>\n===\n");
    f.runner.Start("A");
    // The size is checked first because operator[] on a map inserts a missing key, which would
    // hide a variable that was never written.
    ASSERT_EQ(f.storage.values.size(), 3u);
    EXPECT_EQ(f.storage.values["$n"], Value(1.5f));
    EXPECT_EQ(f.storage.values["$t"], Value(std::string("x")));
    EXPECT_EQ(f.storage.values["$b"], Value(true));
}

TEST(DialogueRunner, MissingOrBlankStartNodeEndsAtOnceWithAnError) {
    for (const char* node : {"Nope", ""}) {
        engine::LogCapture log;
        Fixture f("title: A\n---\nHi.\n===\n");
        // A failed start still shows the views a start and an end and completes once, so a caller
        // waiting for the completion is not left hanging. The return value is what tells it apart
        // from a normal run.
        EXPECT_FALSE(f.runner.Start(node));
        EXPECT_FALSE(f.runner.IsRunning());
        EXPECT_EQ(f.completions, 1) << node;
        EXPECT_EQ(f.transcript, (Transcript{"start", "end"}));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    }
}

TEST(DialogueRunner, WaitsForEveryViewAndIgnoresRepeatedOrStaleAnswers) {
    Fixture f("title: A\n---\nOne.\nTwo.\n-> Yes\n    Three.\n===\n");
    // A second line view that holds its answers.
    Transcript other;
    RecordingView slow(&other, false);
    slow.answerAtOnce = false;
    f.lines.answerAtOnce = false;
    f.options.answerAtOnce = false;
    // The runner now has two line views that hold their answers, so the conversation moves on when
    // both have called back. The option view still answers lines at once and does not hold
    // anything up.
    f.runner.SetViews({&f.lines, &slow, &f.options});
    f.runner.Start("A");
    ASSERT_EQ(f.lines.heldLines.size(), 1u);
    f.lines.heldLines[0]();
    f.lines.heldLines[0]();  // a second call of the same answer counts for nothing
    EXPECT_EQ(f.lines.heldLines.size(), 1u) << "went on before the slow view answered";
    slow.heldLines.at(0)();
    ASSERT_EQ(f.lines.heldLines.size(), 2u);
    EXPECT_EQ(f.transcript.back(), "L:Two.");
    f.lines.heldLines[1]();
    slow.heldLines.at(1)();
    ASSERT_EQ(f.options.heldOptions.size(), 1u);
    // Choosing option 0 enters its body. Its line is held by both line views, so the conversation
    // is still running when it is stopped below.
    f.options.heldOptions[0](0);
    EXPECT_EQ(f.transcript.back(), "L:Three.");
    EXPECT_TRUE(f.runner.IsRunning());

    f.runner.Stop();
    EXPECT_EQ(f.completions, 1);
    f.runner.Stop();  // nothing runs: no second completion
    EXPECT_EQ(f.completions, 1);
    // Answers to the stopped conversation do not wake the next one.
    f.runner.Start("A");
    size_t seen = f.transcript.size();
    // Index 2 is the answer to "Three." from the stopped conversation; the new one's "One." is
    // held at index 3. If the old answers counted, "Two." would be added to the transcript.
    f.lines.heldLines[2]();
    slow.heldLines.at(2)();
    EXPECT_EQ(f.transcript.size(), seen);
    EXPECT_TRUE(f.runner.IsRunning());
}

TEST(DialogueRunner, StartWhileRunningEndsTheFirstConversation) {
    Fixture f("title: A\n---\nOne.\n===\ntitle: B\n---\nB.\n===\n");
    // With the line's answer held, the first conversation is still open when the second Start()
    // arrives.
    f.lines.answerAtOnce = false;
    f.runner.Start("A");
    f.runner.Start("B");
    // The one completion belongs to A. B waits at its own line and has not completed.
    EXPECT_EQ(f.completions, 1);
    EXPECT_EQ(f.runner.CurrentNodeName(), "B");
}

TEST(DialogueRunner, ARunawayScriptIsStopped) {
    engine::LogCapture log;
    // The two nodes jump to each other and never show a line, so nothing would ever give control
    // back. Without the guard, Start() would not return.
    Fixture f("title: A\n---\n<<set $i to $i + 1>>\n<<jump B>>\n===\ntitle: B\n---\n<<jump A>>\n===\n");
    f.runner.Start("A");
    EXPECT_FALSE(f.runner.IsRunning());
    EXPECT_EQ(f.completions, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "runs on without a line"));
}

TEST(DialogueRunner, ViewsMayStopFromInsideACallback) {
    Fixture f("title: A\n---\nOne.\nTwo.\n===\n");
    // The handler stops the runner while it is still executing the script. On return it must not
    // go on to the next line, and must not end a second time.
    f.runner.AddCommandHandler("Halt", [&](const std::vector<std::string>&) { f.runner.Stop(); });
    f.runner.SetProgram(Load("title: A\n---\nOne.\n<<Halt>>\nTwo.\n===\n"));
    f.runner.Start("A");
    EXPECT_EQ(f.transcript, (Transcript{"start", "L:One.", "end"}));
    EXPECT_EQ(f.completions, 1);
}

TEST(DialogueRunner, DiceStaysWithinItsSides) {
    // A fixed seed makes the rolls the same on each run, so 60 rolls either cover the three sides
    // or fail every time.
    engine::Random::InitState(42);
    Fixture f("title: A\n---\n<<set $r to dice(3)>>\n{$r}\n===\n");
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        f.transcript.clear();
        f.runner.Start("A");
        // Entry 0 is the start mark, so the spoken number is entry 1. The transcript is cleared
        // before each run to keep it there.
        seen.insert(f.transcript.at(1));
    }
    // Comparing the whole set checks both ends: a 0 or a 4 would add an entry, and a side that
    // never came up would be missing.
    EXPECT_EQ(seen, (std::set<std::string>{"L:1", "L:2", "L:3"}));
}

TEST(DialogueRunner, AViewAnsweringAfterTheRunnerIsGoneIsHarmless) {
    Transcript t;
    // The view is declared outside the inner scope, so the callback it holds outlives the runner
    // that made it.
    RecordingView held(&t, false);
    held.answerAtOnce = false;
    {
        DialogueRunner runner;
        runner.SetProgram(Load("title: A\n---\nOne.\n===\n"));
        runner.SetViews({&held});
        runner.Start("A");
    }
    ASSERT_EQ(held.heldLines.size(), 1u);
    // There is nothing to compare here; the test passes if the call returns without touching the
    // destroyed runner.
    held.heldLines[0]();
}

}  // namespace
