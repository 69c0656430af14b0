// The parsed form of dialogue scripts: named nodes holding statements (lines, option
// groups, variable assignments, conditionals, jumps, stops and commands) with the
// expressions and text templates they use. A program is plain data, built by the parser
// and read by the runner; it can merge the programs of several files. Depends on the
// standard library and the value type of dialogue_view.h only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dialogue/dialogue_view.h"

namespace engine::dialogue {

// An expression of a script: a literal, a variable, an operator over operands or a call.
struct Expr {
    enum class Kind { Literal, Variable, Unary, Binary, Call };
    Kind kind = Kind::Literal;
    Value value;       // Literal
    std::string name;  // Variable (with its "$"), operator spelling, or function name
    std::vector<std::shared_ptr<const Expr>> operands;
    int line = 0;
    int column = 0;
};
using ExprPtr = std::shared_ptr<const Expr>;

// Text with `{expression}` holes, filled in when the text is said.
struct TextTemplate {
    struct Segment {
        std::string literal;  // used when expr is empty
        ExprPtr expr;
    };
    std::vector<Segment> segments;
};

struct Statement;

// One arm of a conditional (no condition for `else`) or one option of a group (a
// condition only when it carries a trailing `<<if ...>>`).
struct Branch {
    ExprPtr condition;
    TextTemplate text;  // the option's text; empty for a conditional's arm
    std::vector<Statement> body;
    int line = 0;
};

struct Statement {
    enum class Kind { Line, Options, Set, If, Jump, Stop, Command };
    Kind kind = Kind::Line;
    int line = 0;
    int column = 0;
    TextTemplate text;                    // Line: what is said; Jump: the target node
    std::string name;                     // Set: the variable; Command: the command
    std::vector<TextTemplate> arguments;  // Command
    ExprPtr expr;                         // Set: the new value
    std::vector<Branch> branches;         // If: the arms in order; Options: the options
};

struct Node {
    std::string title;
    std::map<std::string, std::string> headers;  // every `key: value` header but the title
    std::vector<Statement> body;
    std::string file;
    int line = 0;  // the line of its title header
};

// Where a script is wrong, in the words a writer needs to fix it.
struct ParseError {
    std::string file;
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in bytes
    std::string message;
    // "file:line:column: message"
    std::string ToString() const;
};

class Program {
public:
    std::map<std::string, Node> nodes;

    bool HasNode(const std::string& title) const { return nodes.count(title) != 0; }
    const Node* FindNode(const std::string& title) const;
    // Takes the nodes of `other`; a title both define keeps this program's node and adds
    // an error at the other's title line.
    void Merge(Program&& other, std::vector<ParseError>& errors);
};

}  // namespace engine::dialogue
