// The reader: what a well-formed file becomes (headers kept, nodes found), and a table of
// mistakes, each with the line and column a writer would be sent to. A node with a
// mistake is left out; the file's other nodes stay usable.
#include <gtest/gtest.h>

#include "engine/dialogue/dialogue_parser.h"

namespace {

using namespace engine::dialogue;

// The script opens with a UTF-8 byte order mark and mixes CRLF with plain LF line ends. Neither
// may leak into titles, header values or text, nor shift the line numbers.
TEST(DialogueParser, KeepsHeadersAndEveryNode) {
    ParseResult r = DialogueParser::Parse(
        "\xEF\xBB\xBFtitle: Guide\r\ntags: hall friendly\r\n---\r\nHello.\r\n===\r\n\r\ntitle: Other\n---\n===\n",
        "guide.dialogue");
    ASSERT_TRUE(r.Ok()) << r.errors[0].ToString();
    ASSERT_TRUE(r.program.HasNode("Guide"));
    ASSERT_TRUE(r.program.HasNode("Other"));
    const Node& g = *r.program.FindNode("Guide");
    EXPECT_EQ(g.headers.at("tags"), "hall friendly");
    // The title becomes the node's name and is kept out of the header map.
    EXPECT_EQ(g.headers.count("title"), 0u);
    EXPECT_EQ(g.file, "guide.dialogue");
    EXPECT_EQ(g.line, 1);
    ASSERT_EQ(g.body.size(), 1u);
    EXPECT_EQ(g.body[0].text.segments.at(0).literal, "Hello.");
}

// One mistake: the script, the 1-based line and column where the first error must point, and a
// fragment that its message must contain. The name becomes part of the test's name.
struct BadCase {
    const char* name;
    const char* script;
    int line;
    int column;
    const char* message;
};

const BadCase BAD[] = {
    {"missing_title", "tags: x\n---\nHi.\n===\n", 1, 1, "needs a 'title:' header"},
    {"bad_title", "title: two words\n---\n===\n", 1, 8, "a title is"},
    {"not_a_header", "title: A\nsomething odd\n---\n===\n", 2, 1, "a header is 'key: value'"},
    {"unclosed_node", "title: A\n---\nHi.\n", 1, 1, "not closed with '==='"},
    {"unclosed_if", "title: A\n---\n<<if true>>\nHi.\n===\n", 3, 1, "<<if>> is not closed"},
    {"stray_endif", "title: A\n---\nHi.\n  <<endif>>\n===\n", 4, 3, "<<endif>> without <<if>>"},
    {"else_after_else", "title: A\n---\n<<if true>>\n<<else>>\n<<else>>\n<<endif>>\n===\n", 5, 1, "after <<else>>"},
    {"set_without_to", "title: A\n---\n<<set $x 5>>\n===\n", 3, 10, "needs 'to' or '='"},
    {"set_without_variable", "title: A\n---\n<<set x to 5>>\n===\n", 3, 7, "variable starting with '$'"},
    {"bad_expression_column", "title: A\n---\n<<set $x to 1 + * 2>>\n===\n", 3, 17, "unexpected '*'"},
    {"single_equals_in_condition", "title: A\n---\n<<if $x = 1>>\n<<endif>>\n===\n", 3, 9, "compare with '=='"},
    {"unclosed_string", "title: A\n---\n<<set $x to \"abc>>\n===\n", 3, 13, "not closed with \""},
    {"unclosed_brace", "title: A\n---\nHello {$name\n===\n", 3, 7, "'{' is not closed"},
    {"empty_braces", "title: A\n---\nHello {}\n===\n", 3, 7, "holds no expression"},
    {"error_inside_braces", "title: A\n---\n    Hi {$a +}\n===\n", 3, 13, "ends too early"},
    {"unclosed_command", "title: A\n---\n<<jump B\n===\n", 3, 1, "not closed with '>>'"},
    {"text_after_command", "title: A\n---\n<<stop>> now\n===\n", 3, 9, "nothing may follow"},
    {"command_in_a_line", "title: A\n---\nHi <<wave>>\n===\n", 3, 4, "a line of its own"},
    {"option_condition_not_if", "title: A\n---\n-> Go <<when $x>>\n===\n", 3, 7, "only <<if ...>>"},
    {"empty_option", "title: A\n---\n->\n===\n", 3, 1, "needs text"},
    {"jump_without_target", "title: A\n---\n<<jump>>\n===\n", 3, 3, "needs a node"},
    {"bad_jump_target", "title: A\n---\n<<jump two words>>\n===\n", 3, 8, "not a node name"},
    {"unknown_word_in_expression", "title: A\n---\n<<if ready>>\n<<endif>>\n===\n", 3, 6, "variables start with '$'"},
    {"duplicate_node", "title: A\n---\n===\ntitle: A\n---\n===\n", 4, 1, "defined twice"},
    {"unclosed_quoted_argument", "title: A\n---\n<<Door \"open>>\n===\n", 3, 8, "quoted argument"},
    {"unclosed_parenthesis", "title: A\n---\n<<set $x to (1 + 2>>\n===\n", 3, 19, "')' expected"},
};

// The fixture adds nothing of its own; it exists because value-parameterized tests need a class to
// hang on.
class ParserMistake : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParserMistake, IsReportedAtItsPosition) {
    const BadCase& c = GetParam();
    ParseResult r = DialogueParser::Parse(c.script, "bad.dialogue");
    // This has to be fatal, since the next line reads the first error. Later errors are not
    // checked, so a mistake may cause follow-up errors without failing the case.
    ASSERT_FALSE(r.errors.empty());
    const ParseError& e = r.errors[0];
    EXPECT_EQ(e.file, "bad.dialogue");
    EXPECT_EQ(e.line, c.line) << e.ToString();
    EXPECT_EQ(e.column, c.column) << e.ToString();
    // The message is matched by fragment, so its wording can change around the part that matters.
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.ToString();
}

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique,
// which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Cases, ParserMistake, ::testing::ValuesIn(BAD),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogueParser, ANodeWithAMistakeIsLeftOutAndTheOthersKept) {
    ParseResult r = DialogueParser::Parse(
        "title: Good\n---\nFine.\n===\ntitle: Bad\n---\n<<if>>\n===\ntitle: Also\n---\n===\n", "mixed.dialogue");
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.program.HasNode("Good"));
    EXPECT_TRUE(r.program.HasNode("Also"));
    EXPECT_FALSE(r.program.HasNode("Bad"));
    EXPECT_EQ(r.errors[0].ToString().rfind("mixed.dialogue:7:", 0), 0u) << r.errors[0].ToString();
}

TEST(DialogueParser, MergeKeepsTheFirstOfTwoNodesWithOneTitle) {
    ParseResult a = DialogueParser::Parse("title: Same\n---\nFirst.\n===\n", "a.dialogue");
    ParseResult b = DialogueParser::Parse("\ntitle: Same\n---\nSecond.\n===\ntitle: New\n---\n===\n", "b.dialogue");
    std::vector<ParseError> errors;
    a.program.Merge(std::move(b.program), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "b.dialogue");
    EXPECT_EQ(errors[0].line, 2);
    // The node already present wins and keeps its file, while the unrelated node from the second
    // program is still taken over.
    EXPECT_EQ(a.program.FindNode("Same")->file, "a.dialogue");
    EXPECT_TRUE(a.program.HasNode("New"));
}

TEST(DialogueParser, DeepNestingIsAnErrorNotACrash) {
    // The parentheses are balanced, so their depth is the one thing wrong with this expression.
    std::string deep = "title: A\n---\n<<set $x to " + std::string(500, '(') + "1" + std::string(500, ')') + ">>\n";
    std::string indent;
    for (int i = 0; i < 200; ++i) {
        // Each option is indented one space more than the last, which makes it the child of the
        // one before: 200 levels of nesting on top of the 500 parentheses.
        deep += indent + "-> o\n";
        indent += " ";
    }
    deep += "===\n";
    ParseResult r = DialogueParser::Parse(deep, "deep.dialogue");
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.errors[0].message.find("nested too deeply"), std::string::npos);
}

}  // namespace
