// The dialogue script reader: splits a file into nodes, a node's body into statements by
// line and indentation, and expressions and `{...}` holes into trees. Hand-written so
// that each error can point at the exact column. Depends on the program's types only.
#include "engine/dialogue/dialogue_parser.h"

#include <charconv>
#include <set>

namespace engine::dialogue {

// Gives "file:line:column: message", for example "intro.txt:3:7: ')' expected".
std::string ParseError::ToString() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

// The pointer leads into this program's own map, so it must not be kept after the node or the
// program is gone. An unknown title gives null.
const Node* Program::FindNode(const std::string& title) const {
    auto it = nodes.find(title);
    return it == nodes.end() ? nullptr : &it->second;
}

// Moves the nodes of `other` into this program. On a duplicate title the node already here stays,
// the incoming one is dropped, and the error stands at the incoming node's place and names the
// first one's file and line.
void Program::Merge(Program&& other, std::vector<ParseError>& errors) {
    for (auto& [title, node] : other.nodes) {
        auto it = nodes.find(title);
        if (it != nodes.end()) {
            errors.push_back({node.file, node.line, 1,
                              "node '" + title + "' is already defined in " + it->second.file + " at line " +
                                  std::to_string(it->second.line)});
            continue;
        }
        nodes.emplace(title, std::move(node));
    }
    // What remains is moved-from nodes and dropped duplicates, so `other` is left empty rather
    // than half filled.
    other.nodes.clear();
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
// Bytes from 0x80 up are accepted so that UTF-8 letters pass whole. The cast is needed because a
// plain char may be signed, and such bytes would then compare as negative.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           (static_cast<unsigned char>(c) >= 0x80);
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the same buffer, even when nothing is left of it. SourceLine::Column
// depends on that, since it finds a column by subtracting pointers.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsSpace(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// substr stops at the end of `s`, so text shorter than the prefix gives false.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool IsValidName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

// ---- expressions ----

struct Token {
    // For String, `text` holds the content with quotes and escapes resolved; for Variable it keeps
    // the leading '$'; for End it is a phrase used in messages.
    enum class Type { Number, String, Variable, Name, Op, End };
    Type type = Type::End;
    std::string text;
    float number = 0;
    int column = 0;
};

// Reads one expression by recursive descent, with one method per level of precedence. From loosest
// to tightest these are or, and, comparison, additive, multiplicative, unary, primary. The whole
// text is cut into tokens first, and the first error ends the work. The file name and error list
// are held by reference and must outlive the reader.
class ExpressionReader {
public:
    ExpressionReader(std::string_view text, const std::string& file, int line, int column, int depth,
                     std::vector<ParseError>& errors)
        : file(file), line(line), baseColumn(column), depth(depth), errors(errors) {
        Lex(text);
    }

    ExprPtr ParseWhole() {
        // After a failed Lex the token list has no End token, so nothing may look at tokens before
        // this check.
        if (failed) return nullptr;
        if (tokens[pos].type == Token::Type::End) {
            Error(tokens[pos].column, "an expression is missing");
            return nullptr;
        }
        ExprPtr e = ParseOr();
        // A complete expression followed by more tokens is an error: `1 2` parses 1 and then
        // reports '2'.
        if (!failed && tokens[pos].type != Token::Type::End)
            Error(tokens[pos].column, "unexpected '" + tokens[pos].text + "'");
        return failed ? nullptr : e;
    }

private:
    const std::string& file;
    int line;
    int baseColumn;
    // Starts at the caller's block depth, so an expression inside nested options has fewer levels
    // left under the same limit.
    int depth;
    std::vector<ParseError>& errors;
    std::vector<Token> tokens;
    size_t pos = 0;
    bool failed = false;

    // Keeps the first error alone; those that follow while the parse methods unwind would only be
    // its consequences.
    void Error(int column, std::string message) {
        if (failed) return;
        failed = true;
        errors.push_back({file, line, column, std::move(message)});
    }

    void Lex(std::string_view s) {
        size_t i = 0;
        while (i < s.size() && !failed) {
            char c = s[i];
            // Columns count bytes from the start of the line, so a letter of two UTF-8 bytes takes
            // two columns.
            int col = baseColumn + static_cast<int>(i);
            if (IsSpace(c)) {
                ++i;
                continue;
            }
            Token t;
            t.column = col;
            // Signs and exponents are not part of a number: `-5` is a unary minus on 5, and `1e5`
            // is the number 1 followed by the name e5, which ParseWhole rejects. Both `.5` and
            // `5.` are accepted.
            if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
                size_t j = i;
                while (j < s.size() && IsDigit(s[j])) ++j;
                if (j < s.size() && s[j] == '.') {
                    ++j;
                    while (j < s.size() && IsDigit(s[j])) ++j;
                }
                t.type = Token::Type::Number;
                t.text = std::string(s.substr(i, j - i));
                // from_chars ignores the locale, so the decimal separator is a point on every
                // machine.
                auto res = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number);
                if (res.ec != std::errc()) {
                    Error(col, "number out of range: " + t.text);
                    return;
                }
                i = j;
            } else if (c == '"') {
                size_t j = i + 1;
                std::string value;
                bool closed = false;
                while (j < s.size()) {
                    // The two escapes are \" and \\; before other characters the backslash stays
                    // in the text, so \n remains two characters.
                    if (s[j] == '\\' && j + 1 < s.size() && (s[j + 1] == '"' || s[j + 1] == '\\')) {
                        value += s[j + 1];
                        j += 2;
                    } else if (s[j] == '"') {
                        closed = true;
                        ++j;
                        break;
                    } else {
                        value += s[j++];
                    }
                }
                if (!closed) {
                    Error(col, "text is not closed with \"");
                    return;
                }
                t.type = Token::Type::String;
                t.text = std::move(value);
                i = j;
            } else if (c == '$') {
                // The '$' stays in the name. <<set>> stores its variable the same way, so both
                // sides use the same key.
                size_t j = i + 1;
                while (j < s.size() && IsNameChar(s[j])) ++j;
                if (j == i + 1) {
                    Error(col, "a variable needs a name after '$'");
                    return;
                }
                t.type = Token::Type::Variable;
                t.text = std::string(s.substr(i, j - i));
                i = j;
            } else if (IsNameChar(c)) {
                size_t j = i;
                while (j < s.size() && IsNameChar(s[j])) ++j;
                t.type = Token::Type::Name;
                t.text = std::string(s.substr(i, j - i));
                i = j;
            } else {
                static const char* const TWO[] = {"==", "!=", "<=", ">=", "&&", "||"};
                std::string op;
                // Two-character operators are tried first; otherwise `<=` would be cut into '<'
                // and '='.
                for (const char* two : TWO)
                    if (s.substr(i, 2) == two) op = two;
                // A single '=' is let through so that ParseComparison can explain it; a single '&'
                // or '|' is an unexpected character.
                if (op.empty() && std::string_view("+-*/%(),<>!=").find(c) != std::string_view::npos)
                    op = std::string(1, c);
                if (op.empty()) {
                    Error(col, std::string("unexpected character '") + c + "'");
                    return;
                }
                t.type = Token::Type::Op;
                t.text = op;
                i += op.size();
            }
            tokens.push_back(std::move(t));
        }
        // The End token gives Peek() something to return after the last real token. Its column is
        // one past the text, where a message about something missing should point.
        Token end;
        end.type = Token::Type::End;
        end.text = "end of expression";
        end.column = baseColumn + static_cast<int>(s.size());
        tokens.push_back(end);
    }

    const Token& Peek() const { return tokens[pos]; }
    // Word operators arrive as Name tokens and symbols as Op tokens. Checking the type keeps the
    // quoted text "and" from being taken for an operator.
    bool IsOp(const char* op) const {
        const Token& t = Peek();
        return (t.type == Token::Type::Op || t.type == Token::Type::Name) && t.text == op;
    }

    static ExprPtr Make(Expr::Kind kind, std::string name, std::vector<ExprPtr> operands, int line, int column) {
        auto e = std::make_shared<Expr>();
        e->kind = kind;
        e->name = std::move(name);
        e->operands = std::move(operands);
        e->line = line;
        e->column = column;
        return e;
    }

    ExprPtr Binary(const std::string& op, ExprPtr a, ExprPtr b, int column) {
        return Make(Expr::Kind::Binary, op, {std::move(a), std::move(b)}, line, column);
    }

    // `or` binds loosest: `$a or $b and $c` becomes or($a, and($b, $c)). `||` is stored as "or",
    // since EvaluateBinary knows the word alone.
    ExprPtr ParseOr() {
        ExprPtr left = ParseAnd();
        while (!failed && (IsOp("or") || IsOp("||"))) {
            int col = Peek().column;
            ++pos;
            ExprPtr right = ParseAnd();
            if (failed) return nullptr;
            left = Binary("or", left, right, col);
        }
        return left;
    }

    // Works like ParseOr one level tighter, with `&&` stored as "and".
    ExprPtr ParseAnd() {
        ExprPtr left = ParseComparison();
        while (!failed && (IsOp("and") || IsOp("&&"))) {
            int col = Peek().column;
            ++pos;
            ExprPtr right = ParseComparison();
            if (failed) return nullptr;
            left = Binary("and", left, right, col);
        }
        return left;
    }

    // Comparisons group from the left, so `1 < 2 < 3` parses as (1 < 2) < 3 and then fails in
    // evaluation, as a bool and a number have no order.
    ExprPtr ParseComparison() {
        ExprPtr left = ParseAdditive();
        while (!failed) {
            std::string op;
            // A token's text is compared whole, so at most one entry matches and their order does
            // not matter.
            for (const char* o : {"==", "!=", "<=", ">=", "<", ">", "is"})
                if (IsOp(o)) op = o;
            if (op.empty()) {
                // Reported here because a reader who means to compare often writes a single '='.
                // The error sets `failed`, so the method returns null.
                if (IsOp("=")) Error(Peek().column, "'=' assigns; compare with '==' or 'is'");
                break;
            }
            if (op == "is") op = "==";
            int col = Peek().column;
            ++pos;
            ExprPtr right = ParseAdditive();
            if (failed) return nullptr;
            left = Binary(op, left, right, col);
        }
        return failed ? nullptr : left;
    }

    // The loop folds to the left, which subtraction needs: `10 - 3 - 2` is (10 - 3) - 2 = 5, not
    // 10 - (3 - 2) = 9.
    ExprPtr ParseAdditive() {
        ExprPtr left = ParseMultiplicative();
        while (!failed && (IsOp("+") || IsOp("-"))) {
            std::string op = Peek().text;
            int col = Peek().column;
            ++pos;
            ExprPtr right = ParseMultiplicative();
            if (failed) return nullptr;
            left = Binary(op, left, right, col);
        }
        return left;
    }

    // Sits below ParseAdditive, so `2 + 3 * 4` multiplies first and gives 14. It folds to the left
    // too: `8 / 4 / 2` is 1.
    ExprPtr ParseMultiplicative() {
        ExprPtr left = ParseUnary();
        while (!failed && (IsOp("*") || IsOp("/") || IsOp("%"))) {
            std::string op = Peek().text;
            int col = Peek().column;
            ++pos;
            ExprPtr right = ParseUnary();
            if (failed) return nullptr;
            left = Binary(op, left, right, col);
        }
        return left;
    }

    // Bounds the recursion through unary operators, parentheses and calls, and with it the use of
    // the stack. A caller that gets true must lower `depth` again after its inner parse; a false
    // result has already failed the whole expression.
    bool Deeper(int column) {
        if (++depth > DialogueParser::MAX_NESTING) {
            Error(column, "expression is nested too deeply");
            return false;
        }
        return true;
    }

    // Unary operators bind tighter than all binary ones: `not $a == $b` means (not $a) == $b, so a
    // negated comparison needs parentheses. `!` is stored as "not".
    ExprPtr ParseUnary() {
        if (IsOp("-") || IsOp("not") || IsOp("!")) {
            std::string op = IsOp("-") ? "-" : "not";
            int col = Peek().column;
            ++pos;
            if (!Deeper(col)) return nullptr;
            ExprPtr operand = ParseUnary();
            --depth;
            if (failed) return nullptr;
            return Make(Expr::Kind::Unary, op, {operand}, line, col);
        }
        return ParsePrimary();
    }

    ExprPtr ParsePrimary() {
        const Token t = Peek();
        // Builds the node and also steps past the token, so callers must not advance `pos` again.
        auto literal = [&](Value v) {
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Kind::Literal;
            e->value = std::move(v);
            e->line = line;
            e->column = t.column;
            ++pos;
            return ExprPtr(e);
        };
        switch (t.type) {
            case Token::Type::Number: return literal(t.number);
            case Token::Type::String: return literal(t.text);
            case Token::Type::Variable: {
                ++pos;
                return Make(Expr::Kind::Variable, t.text, {}, line, t.column);
            }
            case Token::Type::Name: {
                if (t.text == "true") return literal(true);
                if (t.text == "false") return literal(false);
                static const std::set<std::string> RESERVED = {"and", "or", "not", "is", "to"};
                // A bare word is valid only as a function name before '('. Reserved words are
                // refused first; otherwise a misplaced `and (` would be read as a call to a
                // function named "and". Spaces before the parenthesis are fine, as Lex drops them.
                if (RESERVED.count(t.text) || pos + 1 >= tokens.size() || tokens[pos + 1].text != "(" ||
                    tokens[pos + 1].type != Token::Type::Op) {
                    Error(t.column, "unexpected '" + t.text + "' (variables start with '$')");
                    return nullptr;
                }
                pos += 2;
                // The whole argument list takes one level, however many arguments there are; calls
                // nested inside an argument add their own.
                if (!Deeper(t.column)) return nullptr;
                std::vector<ExprPtr> args;
                if (!IsOp(")")) {
                    while (!failed) {
                        ExprPtr a = ParseOr();
                        if (failed) return nullptr;
                        args.push_back(a);
                        // After a comma another argument must follow: `f(1,)` goes back to
                        // ParseOr, which reports the ')'.
                        if (IsOp(",")) {
                            ++pos;
                            continue;
                        }
                        break;
                    }
                }
                --depth;
                if (!IsOp(")")) {
                    Error(Peek().column, "')' expected after the arguments of " + t.text + "()");
                    return nullptr;
                }
                ++pos;
                return Make(Expr::Kind::Call, t.text, std::move(args), line, t.column);
            }
            case Token::Type::Op:
                if (t.text == "(") {
                    ++pos;
                    if (!Deeper(t.column)) return nullptr;
                    ExprPtr inner = ParseOr();
                    --depth;
                    if (failed) return nullptr;
                    if (!IsOp(")")) {
                        Error(Peek().column, "')' expected");
                        return nullptr;
                    }
                    ++pos;
                    // Parentheses leave no node of their own; the grouping survives in the shape
                    // of the tree.
                    return inner;
                }
                Error(t.column, "unexpected '" + t.text + "'");
                return nullptr;
            case Token::Type::End: Error(t.column, "the expression ends too early"); return nullptr;
        }
        return nullptr;
    }
};

// ---- lines and nodes ----

struct SourceLine {
    // A view into the source passed to Parse, which must stay alive while its lines are in use.
    std::string_view text;  // the whole line, comment removed, no line break
    int number = 0;
    // A tab adds four wherever it stands, not up to the next tab stop: a space and a tab make 5.
    int indent = 0;    // leading white space in columns, a tab counting four
    size_t start = 0;  // byte offset of the first character that is not white space
    // A line that is blank or holds just a comment gives an empty view, which is how the parsers
    // skip it.
    std::string_view Content() const { return Trim(text.substr(start)); }
    // `part` must be a view into `text`, because the column is the distance between the two
    // pointers plus one. A copied string would give a meaningless number.
    int Column(std::string_view part) const { return static_cast<int>(part.data() - text.data()) + 1; }
};

// Cuts a `//` comment: one that starts the line or follows white space, outside `{...}`.
std::string_view StripComment(std::string_view s) {
    // Inside a hole `//` is left alone, so quoted text there may contain it. A '{' that is not
    // closed therefore keeps the rest of the line, comment included.
    int braces = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '{') ++braces;
        if (s[i] == '}' && braces > 0) --braces;
        // Requiring white space before the slashes keeps text such as `a//b` whole.
        if (braces == 0 && s[i] == '/' && s[i + 1] == '/' && (i == 0 || IsSpace(s[i - 1]))) return s.substr(0, i);
    }
    return s;
}

SourceLine MakeLine(std::string_view raw, int number) {
    SourceLine l;
    l.number = number;
    // Lines are split at '\n', so a file with Windows line ends leaves a '\r' here.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    l.text = StripComment(raw);
    size_t i = 0;
    while (i < l.text.size() && IsSpace(l.text[i])) {
        l.indent += l.text[i] == '\t' ? 4 : 1;
        ++i;
    }
    // On a blank line this equals the length of the text, which substr in Content() still accepts.
    l.start = i;
    return l;
}

// Turns the lines of one node's body into statements. ParseBlock reads a run of lines and hands
// options, commands and conditions to the other methods, which call it again for their inner
// blocks. They all share `index`, and whoever uses a line moves it on. Most errors are recorded
// and parsing continues, so one pass can report several mistakes.
class NodeParser {
public:
    NodeParser(const std::vector<SourceLine>& lines, const std::string& file, std::vector<ParseError>& errors)
        : lines(lines), file(file), errors(errors) {}

    std::vector<Statement> ParseBody() {
        std::vector<Statement> body;
        // The parent indent of -1 puts lines without any indent inside the block.
        ParseBlock(-1, 0, false, body);
        return body;
    }

private:
    // Why ParseBlock stopped: the lines ran out, the next line belongs to an outer block, or the
    // next line is an elseif, else or endif of the open <<if>>. In the last two cases that line is
    // still unread.
    enum class End { Body, Dedent, Terminator };
    const std::vector<SourceLine>& lines;
    const std::string& file;
    std::vector<ParseError>& errors;
    // The next unread line. A path that neither advances it nor returns would loop forever.
    size_t index = 0;

    void Error(const SourceLine& l, std::string_view at, std::string message) {
        errors.push_back({file, l.number, l.Column(at), std::move(message)});
    }

    // The command word of a `<<...>>` line, or empty.
    static std::string_view Keyword(const SourceLine& l) {
        std::string_view c = l.Content();
        if (!StartsWith(c, "<<")) return {};
        c = Trim(c.substr(2));
        size_t n = 0;
        while (n < c.size() && IsNameChar(c[n])) ++n;
        return c.substr(0, n);
    }

    static bool IsTerminator(std::string_view k) { return k == "elseif" || k == "else" || k == "endif"; }

    // The inside of a `<<...>>` that fills the line; false (with an error) when it does not.
    bool CommandInner(const SourceLine& l, std::string_view& inner) {
        std::string_view c = l.Content();
        // The first `>>` ends the command, even one inside quotes. The caller has already seen the
        // leading `<<`, so the search starts after it.
        size_t close = c.find(">>", 2);
        if (close == std::string_view::npos) {
            Error(l, c, "'<<' is not closed with '>>'");
            return false;
        }
        if (!Trim(c.substr(close + 2)).empty()) {
            Error(l, c.substr(close + 2), "nothing may follow '>>' on its line");
            return false;
        }
        inner = Trim(c.substr(2, close - 2));
        return true;
    }

    ExprPtr Expression(const SourceLine& l, std::string_view text, int depth) {
        std::vector<ParseError> found;
        // `text` must be a view into the line, so that its column can be worked out and errors
        // point into the file.
        ExpressionReader reader(text, file, l.number, l.Column(text), depth, found);
        ExprPtr e = reader.ParseWhole();
        errors.insert(errors.end(), found.begin(), found.end());
        // Null means the expression was bad and its error is already recorded; callers need not
        // report it again.
        return e;
    }

    // Splits text into literal and expression segments: `Hi {$name}!` becomes "Hi ", the variable,
    // and "!". Empty literals are left out, so empty text has no segments. A '}' without an
    // opening brace is ordinary text.
    TextTemplate Template(const SourceLine& l, std::string_view text, int depth) {
        TextTemplate t;
        std::string literal;
        auto flush = [&] {
            if (!literal.empty()) t.segments.push_back({std::move(literal), nullptr});
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // literal is collected.
            literal.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // \{ and \} stand for plain braces; a backslash before anything else is kept as text.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
                literal += text[++i];
            } else if (c == '{') {
                size_t j = i + 1;
                bool inString = false;
                // A '}' inside quotes does not end the hole, so `{"}"}` is one expression.
                while (j < text.size() && (inString || text[j] != '}')) {
                    if (text[j] == '"') inString = !inString;
                    ++j;
                }
                if (j >= text.size()) {
                    Error(l, text.substr(i), "'{' is not closed with '}'");
                    return t;
                }
                flush();
                std::string_view inner = text.substr(i + 1, j - i - 1);
                if (Trim(inner).empty()) {
                    Error(l, text.substr(i), "'{}' holds no expression");
                } else {
                    ExprPtr e = Expression(l, inner, depth);
                    if (e) t.segments.push_back({{}, e});
                }
                // Leaves `i` on the closing brace; the loop's own step then moves past it.
                i = j;
            } else {
                literal += c;
            }
        }
        flush();
        return t;
    }

    // Reads statements indented deeper than `parentIndent` into `out`. `inIf` tells that the
    // direct caller is ParseIf, which wants to be handed the elseif, else or endif that ends an
    // arm.
    End ParseBlock(int parentIndent, int depth, bool inIf, std::vector<Statement>& out) {
        if (depth > DialogueParser::MAX_NESTING) {
            // The line that opened this block may have been the last, so the error falls back to
            // that one. `lines` cannot be empty, as it takes a line to open a nested block.
            const SourceLine& l = lines[index < lines.size() ? index : lines.size() - 1];
            Error(l, l.Content(), "options and conditions are nested too deeply");
            // Skipping to the end makes the enclosing blocks stop as well, instead of reading on
            // from the middle of the nest.
            index = lines.size();
            return End::Body;
        }
        while (index < lines.size()) {
            const SourceLine& l = lines[index];
            std::string_view c = l.Content();
            // Checked before the indent, so a blank line or a comment at the left margin does not
            // close a block.
            if (c.empty()) {
                ++index;
                continue;
            }
            if (l.indent <= parentIndent) return End::Dedent;
            if (StartsWith(c, "->")) {
                // The first option has the indent passed here, so ParseOptions uses at least this
                // line.
                ParseOptions(l.indent, depth, out);
                continue;
            }
            if (StartsWith(c, "<<")) {
                std::string_view k = Keyword(l);
                if (IsTerminator(k)) {
                    // The line is left unread for ParseIf, which takes its keyword and condition
                    // from it.
                    if (inIf) return End::Terminator;
                    // Belongs to an enclosing block if there is one; else stray.
                    if (parentIndent >= 0) return End::Dedent;
                    Error(l, c, "<<" + std::string(k) + ">> without <<if>>");
                    ++index;
                    continue;
                }
                ParseCommandLine(l, parentIndent, depth, out);
                continue;
            }
            // The line is taken before it is checked, so the error path below moves on as well.
            ++index;
            if (c.find("<<") != std::string_view::npos) {
                Error(l, c.substr(c.find("<<")), "a command goes on a line of its own");
                continue;
            }
            Statement s;
            s.kind = Statement::Kind::Line;
            s.line = l.number;
            s.column = l.Column(c);
            s.text = Template(l, c, depth);
            out.push_back(std::move(s));
        }
        return End::Body;
    }

    // Collects neighbouring `->` lines of the same indent into one statement with a branch for
    // each. Lines indented deeper than an option form its body, including further options, which
    // become a group inside it.
    void ParseOptions(int indent, int depth, std::vector<Statement>& out) {
        Statement group;
        group.kind = Statement::Kind::Options;
        group.line = lines[index].number;
        group.column = lines[index].Column(lines[index].Content());
        while (index < lines.size()) {
            const SourceLine& l = lines[index];
            std::string_view c = l.Content();
            if (c.empty()) {
                ++index;
                continue;
            }
            // The body of the previous option has been read by now, so any other line ends the
            // group and is left for the caller.
            if (l.indent != indent || !StartsWith(c, "->")) break;
            ++index;
            Branch option;
            option.line = l.number;
            std::string_view text = Trim(c.substr(2));
            // The first `<<` splits the option: `-> Buy it <<if $gold >= 5>>` has the text "Buy
            // it" and the condition `$gold >= 5`.
            size_t cond = text.find("<<");
            if (cond != std::string_view::npos) {
                std::string_view tail = text.substr(cond);
                text = Trim(text.substr(0, cond));
                size_t close = tail.find(">>");
                std::string_view inner =
                    close == std::string_view::npos ? std::string_view{} : Trim(tail.substr(2, close - 2));
                if (close == std::string_view::npos) {
                    Error(l, tail, "'<<' is not closed with '>>'");
                } else if (!Trim(tail.substr(close + 2)).empty()) {
                    Error(l, tail.substr(close + 2), "nothing may follow an option's condition");
                } else if (!StartsWith(inner, "if") || (inner.size() > 2 && !IsSpace(inner[2]))) {
                    Error(l, tail, "only <<if ...>> may follow an option");
                } else {
                    option.condition = Expression(l, Trim(inner.substr(2)), depth);
                }
            }
            if (text.empty()) Error(l, c, "an option needs text after '->'");
            option.text = Template(l, text, depth);
            // With `inIf` false, an <<endif>> met in the body ends it as a dedent and travels out
            // to the <<if>> around the options, even when it is indented deeper than the option.
            ParseBlock(indent, depth + 1, false, option.body);
            group.branches.push_back(std::move(option));
        }
        out.push_back(std::move(group));
    }

    void ParseCommandLine(const SourceLine& l, int parentIndent, int depth, std::vector<Statement>& out) {
        std::string_view inner;
        // Taken before anything can fail, so an error return still leaves ParseBlock on the next
        // line.
        ++index;
        if (!CommandInner(l, inner)) return;
        size_t n = 0;
        while (n < inner.size() && IsNameChar(inner[n])) ++n;
        std::string_view word = inner.substr(0, n);
        std::string_view rest = Trim(inner.substr(n));
        Statement s;
        s.line = l.number;
        s.column = l.Column(l.Content());
        if (word.empty()) {
            Error(l, inner.empty() ? l.Content() : inner, "a command needs a name");
            return;
        }
        // Accepts `<<set $x to 5>>` and `<<set $x = 5>>`.
        if (word == "set") {
            s.kind = Statement::Kind::Set;
            size_t v = 0;
            if (rest.empty() || rest[0] != '$') {
                Error(l, rest.empty() ? inner : rest, "<<set>> needs a variable starting with '$'");
                return;
            }
            v = 1;
            while (v < rest.size() && IsNameChar(rest[v])) ++v;
            if (v == 1) {
                Error(l, rest, "a variable needs a name after '$'");
                return;
            }
            s.name = std::string(rest.substr(0, v));
            std::string_view value = Trim(rest.substr(v));
            // "to" must end there or be followed by white space, so `<<set $x total>>` is not read
            // as "to" with the value "tal".
            if (StartsWith(value, "to") && (value.size() == 2 || IsSpace(value[2]))) {
                value = Trim(value.substr(2));
            } else if (StartsWith(value, "=") && !StartsWith(value, "==")) {
                // `==` is refused rather than read as '=' followed by a broken value.
                value = Trim(value.substr(1));
            } else {
                Error(l, value.empty() ? rest : value, "<<set>> needs 'to' or '=' after the variable");
                return;
            }
            s.expr = Expression(l, value, depth);
            // A bad expression has been reported already, so no Set statement without a value is
            // made.
            if (s.expr) out.push_back(std::move(s));
            return;
        }
        if (word == "if") {
            ParseIf(l, rest, parentIndent, depth, out);
            return;
        }
        if (word == "jump") {
            s.kind = Statement::Kind::Jump;
            if (rest.empty()) {
                Error(l, inner, "<<jump>> needs a node");
                return;
            }
            // A fixed target must be a valid name. One with a hole, such as `shop_{$day}`, cannot
            // be checked here, since its text depends on a value.
            if (rest.find('{') == std::string_view::npos && !IsValidName(rest)) {
                Error(l, rest, "'" + std::string(rest) + "' is not a node name");
                return;
            }
            s.text = Template(l, rest, depth);
            out.push_back(std::move(s));
            return;
        }
        if (word == "stop") {
            s.kind = Statement::Kind::Stop;
            if (!rest.empty()) Error(l, rest, "<<stop>> takes nothing after it");
            out.push_back(std::move(s));
            return;
        }
        // Without this, `<<give-item>>` would quietly become the command "give" with the argument
        // "-item".
        if (n < inner.size() && !IsSpace(inner[n])) {
            Error(l, inner.substr(n), "a command name is letters, digits, '_' and '.'");
            return;
        }
        s.kind = Statement::Kind::Command;
        s.name = std::string(word);
        // Arguments split on white space; a quoted argument stays whole, without its quotes.
        size_t i = 0;
        // `give "red key" {1 + 2}` yields two arguments after the name: the text red key, and a
        // single hole.
        while (i < rest.size()) {
            if (IsSpace(rest[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            std::string_view arg;
            if (rest[i] == '"') {
                // The next quote ends the argument, as there is no escape for it here, not even
                // within a hole.
                j = rest.find('"', i + 1);
                if (j == std::string_view::npos) {
                    Error(l, rest.substr(i), "a quoted argument is not closed with \"");
                    return;
                }
                arg = rest.substr(i + 1, j - i - 1);
                ++j;
            } else {
                // White space inside braces does not split, so a hole may hold an expression with
                // spaces.
                int braces = 0;
                while (j < rest.size() && (braces > 0 || !IsSpace(rest[j]))) {
                    if (rest[j] == '{') ++braces;
                    if (rest[j] == '}' && braces > 0) --braces;
                    ++j;
                }
                arg = rest.substr(i, j - i);
            }
            // Quoted and plain arguments both go through Template, so holes work in either. An
            // empty pair of quotes still adds an argument, one without segments.
            s.arguments.push_back(Template(l, arg, depth));
            i = j;
        }
        out.push_back(std::move(s));
    }

    // An <<if>> ends at its <<endif>>, or with an error at the end of the enclosing block.
    void ParseIf(const SourceLine& first, std::string_view condition, int parentIndent, int depth,
                 std::vector<Statement>& out) {
        Statement s;
        s.kind = Statement::Kind::If;
        s.line = first.number;
        s.column = first.Column(first.Content());
        if (condition.empty()) Error(first, first.Content(), "<<if>> needs a condition");
        Branch arm;
        arm.line = first.number;
        // With the condition missing, parsing still goes on, so the arms and the <<endif>> are
        // matched and not reported as stray.
        arm.condition = condition.empty() ? nullptr : Expression(first, condition, depth);
        bool sawElse = false;
        while (true) {
            // The parent indent is passed on unchanged, so an arm's lines may stand level with the
            // <<if>> and need not be indented.
            End end = ParseBlock(parentIndent, depth + 1, true, arm.body);
            // The error points at the opening <<if>>, and the line that ended the block stays
            // unread for the enclosing one.
            if (end != End::Terminator) {
                Error(first, first.Content(), "<<if>> is not closed with <<endif>>");
                return;
            }
            // The finished arm is stored before the line that ended it is read. An if, an elseif
            // and an else thus give three branches, of which the else has no condition.
            s.branches.push_back(std::move(arm));
            arm = Branch{};
            // Terminator is returned with `index` on the line itself, so this access is in range.
            const SourceLine& l = lines[index];
            std::string_view k = Keyword(l);
            std::string_view inner;
            ++index;
            if (!CommandInner(l, inner)) return;
            // Both Keyword and CommandInner trim after the `<<`, so `inner` starts with `k` and
            // cutting its length leaves the condition.
            std::string_view rest = Trim(inner.substr(k.size()));
            if (k == "endif") {
                if (!rest.empty()) Error(l, rest, "<<endif>> takes nothing after it");
                break;
            }
            arm.line = l.number;
            // Recorded without leaving the loop, so the <<endif>> is still found and not reported
            // as a second mistake.
            if (sawElse) Error(l, l.Content(), "<<" + std::string(k) + ">> after <<else>>");
            if (k == "else") {
                sawElse = true;
                if (!rest.empty()) Error(l, rest, "<<else>> takes nothing after it (did you mean <<elseif>>?)");
            } else {
                if (rest.empty()) Error(l, l.Content(), "<<elseif>> needs a condition");
                else arm.condition = Expression(l, rest, depth);
            }
        }
        out.push_back(std::move(s));
    }
};

}  // namespace

// `line` and `column` say where `text` begins, so errors carry positions in the caller's file.
// Returns null on a mistake and adds one error.
ExprPtr DialogueParser::ParseExpression(std::string_view text, const std::string& file, int line, int column,
                                        std::vector<ParseError>& errors) {
    ExpressionReader reader(text, file, line, column, 0, errors);
    return reader.ParseWhole();
}

ParseResult DialogueParser::Parse(std::string_view source, const std::string& file) {
    ParseResult result;
    // Drops the UTF-8 byte order mark. Its bytes would count as name characters, so the first key
    // would no longer equal "title".
    if (StartsWith(source, "\xEF\xBB\xBF")) source.remove_prefix(3);
    std::vector<SourceLine> all;
    int number = 1;
    // The `<=` gives a last line without a line break its turn; after a final break it adds one
    // blank line, which does no harm.
    for (size_t at = 0; at <= source.size();) {
        size_t nl = source.find('\n', at);
        if (nl == std::string_view::npos) nl = source.size();
        all.push_back(MakeLine(source.substr(at, nl - at), number++));
        at = nl + 1;
    }

    size_t i = 0;
    while (i < all.size()) {
        // Headers up to "---".
        Node node;
        bool any = false, titled = false, opened = false;
        int firstLine = 0;
        // The errors are counted before the node starts, so that a later comparison shows whether
        // this node added any.
        size_t before = result.errors.size();
        for (; i < all.size(); ++i) {
            const SourceLine& l = all[i];
            std::string_view c = l.Content();
            if (c.empty()) continue;
            if (!any) firstLine = l.number;
            any = true;
            if (c == "---") {
                opened = true;
                // The break skips the loop's own step, so the '---' line is passed by hand.
                ++i;
                break;
            }
            if (c == "===") {
                result.errors.push_back({file, l.number, l.Column(c), "'===' before the node's '---'"});
                continue;
            }
            // The first colon splits the line, so a value may contain more of them. Without a
            // colon the key is empty, which IsValidName refuses.
            size_t colon = c.find(':');
            std::string_view key = colon == std::string_view::npos ? std::string_view{} : Trim(c.substr(0, colon));
            if (!IsValidName(key)) {
                result.errors.push_back(
                    {file, l.number, l.Column(c), "a header is 'key: value'; the body starts after '---'"});
                continue;
            }
            std::string_view value = Trim(c.substr(colon + 1));
            if (key == "title") {
                if (!IsValidName(value)) {
                    result.errors.push_back({file, l.number, value.empty() ? l.Column(c) : l.Column(value),
                                             "a title is letters, digits, '_' and '.'"});
                }
                if (titled) result.errors.push_back({file, l.number, l.Column(c), "a node has one title"});
                // After a bad or second title the headers are still read, so that their mistakes
                // are reported in the same pass.
                node.title = std::string(value);
                node.line = l.number;
                titled = true;
            } else {
                node.headers[std::string(key)] = std::string(value);
            }
        }
        // Nothing but blank lines was left, which is the normal end of a file.
        if (!any) break;
        if (!opened) {
            result.errors.push_back({file, firstLine, 1, "headers without a '---' and a body"});
            // The header loop has run through every remaining line, so there is no further node to
            // look for.
            break;
        }
        if (!titled) {
            result.errors.push_back({file, firstLine, 1, "a node needs a 'title:' header"});
            node.line = firstLine;
        }
        // Body up to "===".
        std::vector<SourceLine> body;
        bool closed = false;
        for (; i < all.size(); ++i) {
            // Content() is trimmed, so an indented '===' also closes the node.
            if (all[i].Content() == "===") {
                closed = true;
                ++i;
                break;
            }
            body.push_back(all[i]);
        }
        if (!closed) {
            result.errors.push_back({file, node.line, 1, "node '" + node.title + "' is not closed with '==='"});
        }
        NodeParser parser(body, file, result.errors);
        // The body is parsed even when the headers had mistakes, so that all errors of the node
        // are reported together.
        node.body = parser.ParseBody();
        node.file = file;
        if (result.errors.size() != before) continue;  // a node with mistakes is left out whole
        // Among nodes without mistakes the first definition stays. A title whose earlier node was
        // left out counts as free.
        if (result.program.HasNode(node.title)) {
            result.errors.push_back({file, node.line, 1, "node '" + node.title + "' is defined twice"});
            continue;
        }
        // Copied out first, so the key does not depend on a node that the same call moves from.
        std::string title = node.title;
        result.program.nodes.emplace(std::move(title), std::move(node));
    }
    // The program can hold good nodes alongside errors, so a caller must look at `errors` to learn
    // whether the whole file was read.
    return result;
}

}  // namespace engine::dialogue
