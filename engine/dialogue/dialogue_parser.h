// The reader of dialogue scripts (the language is described in docs/dialogue.md). It
// never throws and never gives up on the first mistake: a node with an error is left out
// of the program, the other nodes are kept, and every error names file, line and column.
// Input is untrusted (the fuzz target feeds it anything): nesting is bounded and every
// loop advances. Depends on the program's types and the standard library only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue/dialogue_program.h"

namespace engine::dialogue {

struct ParseResult {
    Program program;
    std::vector<ParseError> errors;
    bool Ok() const { return errors.empty(); }
};

class DialogueParser {
public:
    // Deepest nesting of options, conditionals and parentheses a script may use.
    static constexpr int MAX_NESTING = 48;

    static ParseResult Parse(std::string_view source, const std::string& file);
    // One expression on its own, as written at `line`/`column` of `file`; null on error.
    static ExprPtr ParseExpression(std::string_view text, const std::string& file, int line, int column,
                                   std::vector<ParseError>& errors);
};

}  // namespace engine::dialogue
