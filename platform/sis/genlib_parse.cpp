// GENLIB reader: GATE and LATCH cells with their PIN lines; a LATCH may add
// SEQ, CONTROL and CONSTRAINT lines. '#' starts a comment. Names are words or
// double-quoted strings; a name given to several cells is kept for each.
// Anything else is a syntax error, reported with its line.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sis/library.h"

namespace {

// text holds a name without its quotes, or the single character of a PUNCT token. line is where
// the token starts, even when a quoted name spans several lines.
struct Token {
    enum Kind { WORD, QUOTED, PUNCT, END } kind = END;
    std::string text;
    int line = 1;
};

// These characters are tokens by themselves and end a word without a blank: a*b' gives a, *, b and
// '.
bool is_punct(char c)
{
    return c == '=' || c == ';' || c == '(' || c == ')' || c == '!' || c == '*' || c == '+' ||
           c == '\'';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Makes one forward pass over the text, which it only refers to, so the string must outlive the
// lexer. Newlines are counted in step, so code that may cross one has to move through it.
class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    // False on an unterminated quote (its line in t->line).
    bool next(Token* t)
    {
        // Blanks and comments can alternate, hence the loop. The comment scan stops in front of
        // the newline and leaves it to step, which keeps the line count right.
        for (;;) {
            while (pos_ < text_.size() && is_blank(text_[pos_]))
                step();
            if (pos_ < text_.size() && text_[pos_] == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        t->text.clear();
        t->line = line_;
        if (pos_ >= text_.size()) {
            t->kind = Token::END;
            return true;
        }
        char c = text_[pos_];
        if (c == '"') {
            // There are no escapes: the next double quote closes the name.
            size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos)
                return false;
            t->kind = Token::QUOTED;
            t->text = text_.substr(pos_ + 1, close - pos_ - 1);
            // Goes through step because a quoted name may contain newlines.
            while (pos_ <= close)
                step();
            return true;
        }
        if (is_punct(c)) {
            t->kind = Token::PUNCT;
            t->text = std::string(1, c);
            ++pos_;
            return true;
        }
        // At least one character is taken, since blanks, punctuation, quotes and '#' were handled
        // above. A word cannot contain a newline, so pos_ may move without step.
        size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_]) && !is_punct(text_[pos_]) &&
               text_[pos_] != '"' && text_[pos_] != '#')
            ++pos_;
        t->kind = Token::WORD;
        t->text = text_.substr(start, pos_ - start);
        return true;
    }

private:
    void step()
    {
        if (text_[pos_++] == '\n')
            ++line_;
    }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Input names in a function: letters, digits and _ $ . [ ] : in any order.
bool is_literal_name(const std::string& text)
{
    for (char c : text) {
        // isalnum is undefined for negative values other than EOF, which a plain char above 127
        // can become.
        unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '_' && c != '$' && c != '.' && c != '[' && c != ']' &&
            c != ':')
            return false;
    }
    return !text.empty();
}

bool parse_number(const std::string& text, double* value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "1.5x" fails where strtod stops. errno catches overflow,
    // and isfinite rejects "inf" and "nan", which strtod accepts. *value is written only on
    // success.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The cell function: literals are indices into the cell's input names.
struct CellExpr {
    // VAR uses var, NOT has one child, and AND and OR have at least two, because list unwraps a
    // single operand. negate keeps a NOT from standing directly under another NOT.
    enum Kind { VAR, CONST0, CONST1, NOT, AND, OR } kind = CONST0;
    int var = -1;
    std::vector<std::unique_ptr<CellExpr>> children;
};
using CellExprPtr = std::unique_ptr<CellExpr>;

// Collects one cell while its lines are read. Checks between lines that need the complete cell,
// such as an input without a PIN line, wait for to_record.
struct Cell {
    int line = 1;
    bool latch = false;
    std::string name;
    double area = 0.0;
    std::string output;
    CellExprPtr function;
    // CellExpr::var indexes this list, so names may only be appended while the function is parsed.
    std::vector<std::string> function_inputs;  // in order of first use
    std::vector<std::string> pins;             // named PIN lines, in order
    bool star_pin = false;
    bool has_seq = false;
    std::string seq_output;  // "ANY" or a name
    int type = LATCH_COMBINATIONAL;
};

// Recursive descent with one token of lookahead. tok_ is the next unread token; each parsing
// method starts on its first token and leaves tok_ just past its last. A failure records its
// message through fail and travels up as false or null. The text must outlive the parser, because
// lexer_ refers to it.
class GenlibParser {
public:
    explicit GenlibParser(const std::string& text) : lexer_(text) {}

    // The first advance loads tok_, which every later step relies on. Records are appended cell by
    // cell, so a failure leaves the earlier ones in place for genlib_parse_text to clear. A text
    // without cells succeeds with no records.
    bool run(std::vector<GateRecord>* records)
    {
        if (!advance())
            return false;
        while (tok_.kind != Token::END) {
            Cell cell;
            if (!cell_statement(&cell))
                return false;
            GateRecord record;
            if (!to_record(cell, &record))
                return false;
            records->push_back(std::move(record));
        }
        return true;
    }

    const std::string& where() const { return where_; }

private:
    // Deep enough for any cell; the written equation stays within the
    // kit's equation reader's nesting limit.
    static constexpr int kMaxDepth = 64;

    // Keeps the first message, so a later report cannot hide the original cause. Returning false
    // lets callers report and leave in one statement.
    bool fail(int line, const std::string& what)
    {
        if (where_.empty())
            where_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool unexpected(const std::string& wanted)
    {
        std::string found = tok_.kind == Token::END      ? std::string("the end of the file")
                            : tok_.kind == Token::QUOTED ? "\"" + tok_.text + "\""
                                                         : "'" + tok_.text + "'";
        // The end of the file is reported on the last line with text.
        return fail(tok_.kind == Token::END ? last_line_ : tok_.line,
                    wanted + " expected, " + found + " found");
    }

    bool advance()
    {
        last_line_ = tok_.line;
        if (lexer_.next(&tok_))
            return true;
        return fail(tok_.line, "unterminated quoted name");
    }

    // Only unquoted words match, so a quoted "PIN" is an ordinary name and not a keyword.
    bool is_word(const char* w) const { return tok_.kind == Token::WORD && tok_.text == w; }
    // Hides the free is_punct inside this class: it tests the current token, not a character.
    bool is_punct(char c) const { return tok_.kind == Token::PUNCT && tok_.text[0] == c; }
    bool is_keyword() const
    {
        for (const char* k : {"GATE", "LATCH", "PIN", "SEQ", "CONTROL", "CONSTRAINT"})
            if (is_word(k))
                return true;
        return false;
    }

    // An unquoted keyword is refused, so a forgotten name is reported at the keyword that follows
    // rather than swallowing it. Quoting makes a keyword usable as a name; an empty quoted name is
    // refused.
    bool take_name(std::string* out, const char* what)
    {
        if ((tok_.kind != Token::WORD && tok_.kind != Token::QUOTED) || tok_.text.empty() ||
            (tok_.kind == Token::WORD && is_keyword()))
            return unexpected(what);
        *out = tok_.text;
        return advance();
    }

    bool take_number(double* out, const char* what)
    {
        if (tok_.kind != Token::WORD || !parse_number(tok_.text, out))
            return unexpected(what);
        return advance();
    }

    // Checks the numbers and drops them: loads, delays and setup or hold times have no place in a
    // GateRecord.
    bool take_numbers(int count, const char* what)
    {
        for (int i = 0; i < count; ++i) {
            double value;
            if (!take_number(&value, what))
                return false;
        }
        return true;
    }

    // A pin name, or '*' for all pins.
    bool take_pin(std::string* out)
    {
        if (is_punct('*')) {
            out->assign(1, '*');
            return advance();
        }
        return take_name(out, "a pin name or '*'");
    }

    // Reads from GATE or LATCH up to the first token that does not belong to the cell. That token
    // stays in tok_ for run, which ends there or expects another cell.
    bool cell_statement(Cell* c)
    {
        c->line = tok_.line;
        if (is_word("GATE"))
            c->latch = false;
        else if (is_word("LATCH"))
            c->latch = true;
        else
            return tok_.kind == Token::WORD ? fail(tok_.line, "unknown keyword '" + tok_.text + "'")
                                            : unexpected("GATE or LATCH");
        if (!advance() || !take_name(&c->name, "a cell name") ||
            !take_number(&c->area, "the cell area") || !take_name(&c->output, "the output name"))
            return false;
        if (!is_punct('='))
            return unexpected("'='");
        // Parsing the function also fills function_inputs, which pin_line needs; the PIN lines
        // therefore have to come after it.
        if (!advance() || !(c->function = expression(c, 0)))
            return false;
        // The expression stops at the first token that cannot continue it, so the message lists
        // what could have followed.
        if (!is_punct(';'))
            return unexpected("'+', '*', a literal or ';'");
        if (!advance())
            return false;
        // PIN lines end here. One placed after a SEQ, CONTROL or CONSTRAINT line closes the cell
        // and is then refused as the start of a new one.
        while (is_word("PIN"))
            if (!pin_line(c))
                return false;
        if (!c->latch) {
            if (is_word("SEQ") || is_word("CONTROL") || is_word("CONSTRAINT"))
                return fail(tok_.line, tok_.text + " line after a GATE cell");
            return true;
        }
        // Stays in force when the latch has no SEQ line; seq_line replaces it otherwise.
        c->type = LATCH_UNKNOWN;
        bool control = false;
        // The three line kinds may come in any order, CONSTRAINT any number of times. SEQ and
        // CONTROL are accepted once: a repeat fails its own test above and falls through to the
        // error branch.
        for (;;) {
            if (is_word("SEQ") && !c->has_seq) {
                if (!seq_line(c))
                    return false;
            } else if (is_word("CONTROL") && !control) {
                // The clock name is required but not kept, so it does not reach the record.
                std::string clock;
                if (!advance() || !take_name(&clock, "the clock pin name") ||
                    !take_numbers(6, "a number (input load, max load, four delays)"))
                    return false;
                control = true;
            } else if (is_word("CONSTRAINT")) {
                std::string pin;
                if (!advance() || !take_pin(&pin) ||
                    !take_numbers(2, "a number (setup and hold times)"))
                    return false;
            } else if (is_word("SEQ") || is_word("CONTROL")) {
                return fail(tok_.line, "a second " + tok_.text + " line");
            } else {
                return true;
            }
        }
    }

    bool pin_line(Cell* c)
    {
        // Taken before tok_ moves on, so errors found after the numbers still point at the PIN
        // line.
        const int line = tok_.line;
        std::string pin;
        if (!advance() || !take_pin(&pin))
            return false;
        // The phase is checked as a word and then forgotten.
        if (!(is_word("INV") || is_word("NONINV") || is_word("UNKNOWN")))
            return unexpected("the phase INV, NONINV or UNKNOWN");
        if (!advance() || !take_numbers(6, "a number (input load, max load, four delays)"))
            return false;
        // PIN * speaks for all inputs, so it must be the cell's only PIN line, whichever comes
        // first.
        if (pin == "*") {
            if (c->star_pin || !c->pins.empty())
                return fail(line, "PIN * together with other PIN lines");
            c->star_pin = true;
            return true;
        }
        if (c->star_pin)
            return fail(line, "PIN * together with other PIN lines");
        // Together with the duplicate check below, this makes pins a list of distinct function
        // inputs.
        bool in_function = false;
        for (const std::string& f : c->function_inputs)
            in_function = in_function || f == pin;
        if (!in_function)
            return fail(line, "the pin \"" + pin + "\" is not in the function");
        for (const std::string& q : c->pins)
            if (q == pin)
                return fail(line, "a second PIN line for \"" + pin + "\"");
        c->pins.push_back(pin);
        return true;
    }

    bool seq_line(Cell* c)
    {
        const int line = tok_.line;
        std::string input;
        if (!advance() || !take_name(&input, "the latch input name") ||
            !take_name(&c->seq_output, "the latch output name or ANY"))
            return false;
        // The function's output is what the latch stores, so the SEQ line must name that same
        // output as its input.
        if (input != c->output)
            return fail(
                line, "the latch input \"" + input + "\" is not the output \"" + c->output + "\"");
        // The position is stored as the type, so the order matters: RISING_EDGE gives 2 and ASYNCH
        // 5. The null slot keeps ASYNCH in its place and must be skipped before is_word compares
        // it.
        const char* types[] = {"ACTIVE_HIGH",  "ACTIVE_LOW", "RISING_EDGE",
                               "FALLING_EDGE", nullptr,      "ASYNCH"};
        int type = -1;
        for (int i = 0; i < 6; ++i)
            if (types[i] && is_word(types[i]))
                type = i;
        if (type < 0)
            return unexpected(
                "the latch type ACTIVE_HIGH, ACTIVE_LOW, RISING_EDGE, FALLING_EDGE or ASYNCH");
        c->type = type;
        c->has_seq = true;
        return advance();
    }

    // expression: term ('+' term)*; term: factor ('*'? factor)*;
    // factor: '!' factor | '(' expression ')' | literal, then any number of
    // postfix '\''.
    CellExprPtr expression(Cell* c, int depth) { return list(c, depth, CellExpr::OR); }

    // Serves both levels: as OR it collects terms by calling itself as AND, and as AND it collects
    // factors. "a b + !c" gives OR(AND(a, b), NOT(c)).
    CellExprPtr list(Cell* c, int depth, CellExpr::Kind kind)
    {
        auto node = std::make_unique<CellExpr>();
        node->kind = kind;
        for (;;) {
            CellExprPtr part =
                kind == CellExpr::OR ? list(c, depth, CellExpr::AND) : factor(c, depth);
            if (!part)
                return nullptr;
            node->children.push_back(std::move(part));
            // A sum goes on only at '+'. A product goes on at '*', which is consumed, or directly
            // at a token that can start a factor, since '*' is optional.
            if (kind == CellExpr::OR ? is_punct('+') : is_punct('*')) {
                if (!advance())
                    return nullptr;
            } else if (kind == CellExpr::OR || !starts_factor()) {
                break;
            }
        }
        // A single operand is returned without its wrapper, so parentheses around one literal
        // leave no trace in the tree.
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    bool starts_factor() const
    {
        // Keywords are excluded so that a missing ';' in front of PIN ends the product and is
        // reported, instead of PIN becoming an input.
        return is_punct('!') || is_punct('(') || (tok_.kind == Token::WORD && !is_keyword());
    }

    CellExprPtr factor(Cell* c, int depth)
    {
        // Each '!' or '(' adds one level, which bounds the recursion: 64 nested parentheses pass
        // and 65 fail.
        if (depth > kMaxDepth) {
            fail(tok_.line, "the function is nested too deeply");
            return nullptr;
        }
        CellExprPtr e;
        if (is_punct('!')) {
            if (!advance() || !(e = factor(c, depth + 1)))
                return nullptr;
            // The inner factor has already taken its postfix quotes, so !a' is read as !(a') and
            // collapses to a.
            e = negate(std::move(e));
        } else if (is_punct('(')) {
            if (!advance() || !(e = expression(c, depth + 1)))
                return nullptr;
            if (!is_punct(')')) {
                unexpected("'+', '*', a literal or ')'");
                return nullptr;
            }
            if (!advance())
                return nullptr;
        } else if (tok_.kind == Token::WORD && !is_keyword() && is_literal_name(tok_.text)) {
            e = std::make_unique<CellExpr>();
            // Constants are not entered in function_inputs and therefore need no PIN line.
            if (tok_.text == "CONST0" || tok_.text == "0") {
                e->kind = CellExpr::CONST0;
            } else if (tok_.text == "CONST1" || tok_.text == "1") {
                e->kind = CellExpr::CONST1;
            } else {
                e->kind = CellExpr::VAR;
                e->var = input_index(c, tok_.text);
            }
            if (!advance())
                return nullptr;
        } else {
            unexpected("a literal, '!' or '('");
            return nullptr;
        }
        // Quotes apply one after another: a' is NOT(a), and a'' is a again.
        while (is_punct('\'')) {
            if (!advance())
                return nullptr;
            e = negate(std::move(e));
        }
        return e;
    }

    static CellExprPtr negate(CellExprPtr inner)
    {
        // A double negation cancels by handing back the operand.
        if (inner->kind == CellExpr::NOT)
            return std::move(inner->children.front());
        auto e = std::make_unique<CellExpr>();
        e->kind = CellExpr::NOT;
        e->children.push_back(std::move(inner));
        return e;
    }

    static int input_index(Cell* c, const std::string& name)
    {
        // A repeated name gets its first index, so each input occurs once in the list however
        // often the function uses it.
        for (size_t i = 0; i < c->function_inputs.size(); ++i)
            if (c->function_inputs[i] == name)
                return static_cast<int>(i);
        c->function_inputs.push_back(name);
        return static_cast<int>(c->function_inputs.size()) - 1;
    }

    // The function in the kit's equation syntax, input k written as the
    // placeholder of its position in the record.
    static std::string write_expression(const CellExpr& e, const std::vector<int>& position,
                                        bool top)
    {
        switch (e.kind) {
            case CellExpr::VAR:
                // e.var counts by first use in the function, while the record follows its own
                // input order; position translates between them and must be filled for each input
                // used.
                return genlib_input_placeholder(static_cast<size_t>(position[e.var]));
            case CellExpr::CONST0:
                return "0";
            case CellExpr::CONST1:
                return "1";
            case CellExpr::NOT:
                return std::string("!").append(write_expression(*e.children[0], position, false));
            default: {
                // Nested sums and products are put in parentheses, so the text does not depend on
                // operator precedence. Only the outermost pair is left out: OR(AND(a, b), NOT(c))
                // becomes (p0*p1)+!p2.
                std::string s = top ? "" : "(";
                for (size_t i = 0; i < e.children.size(); ++i) {
                    if (i > 0)
                        s += e.kind == CellExpr::AND ? "*" : "+";
                    s += write_expression(*e.children[i], position, false);
                }
                return top ? s : s + ")";
            }
        }
    }

    // The number of products the kit's sum of products of e (or of its
    // complement) is built from: products of sums multiply out.
    static double products(const CellExpr& e, bool positive)
    {
        // De Morgan: instead of building a complement, the flag flips and AND and OR swap roles
        // below.
        if (e.kind == CellExpr::NOT)
            return products(*e.children[0], !positive);
        if (e.kind != CellExpr::AND && e.kind != CellExpr::OR)
            return 1.0;
        // Operands multiply for an AND, or for an OR under complement, and add otherwise.
        // (a+b)*(c+d) counts 2*2 = 4, its complement 1+1 = 2.
        const bool multiply = (e.kind == CellExpr::AND) == positive;
        // A double does not wrap round when nested products grow past the integer range, so the
        // comparison with the limit still holds.
        double n = multiply ? 1.0 : 0.0;
        for (const CellExprPtr& child : e.children)
            n = multiply ? n * products(*child, positive) : n + products(*child, positive);
        return n;
    }

    // Checks the finished cell and turns it into a record. Inputs must be settled before the
    // equation is written, because its placeholders are positions in r->inputs.
    bool to_record(const Cell& c, GateRecord* r)
    {
        // Far above any real cell; a function past it would take the kit
        // minutes and gigabytes to expand.
        constexpr double kMaxProducts = 4096;
        // Twelve two-literal sums multiplied together give exactly 4096 products and pass; a
        // thirteenth doubles that and fails.
        if (products(*c.function, true) > kMaxProducts)
            return fail(c.line, "the function of \"" + c.name + "\" has too many products");
        r->name = c.name;
        r->area = c.area;
        r->type = c.latch ? c.type : LATCH_COMBINATIONAL;
        r->output = c.output;
        // The feedback input: the SEQ line's latch output, else OUT_NEXT.
        std::string feedback;
        if (c.latch)
            feedback = c.has_seq && c.seq_output != "ANY" ? c.seq_output : c.output + "_NEXT";
        bool feedback_used = false;
        for (const std::string& f : c.function_inputs)
            feedback_used = feedback_used || f == feedback;
        // A latch whose function does not read the feedback name gets no latch pin. The cleared
        // name matches no input, since names here are not empty, so the filters below keep all
        // pins.
        if (!feedback_used)
            feedback.clear();
        // The order is that of the PIN lines, or of first use under PIN *. A PIN line for the
        // feedback is accepted but left out, as that input is added last.
        std::vector<std::string> pins;
        for (const std::string& p : c.star_pin ? c.function_inputs : c.pins)
            if (p != feedback)
                pins.push_back(p);
        // Every function input but the feedback needs a PIN line.
        for (const std::string& f : c.function_inputs) {
            bool found = f == feedback;
            for (const std::string& p : pins)
                found = found || p == f;
            if (!found)
                return fail(c.line,
                            "the input \"" + f + "\" of \"" + c.name + "\" has no PIN line");
        }
        r->inputs = pins;
        r->latch_pin = -1;
        if (!feedback.empty()) {
            // The size before the push is the index the feedback is about to get.
            r->latch_pin = static_cast<int>(r->inputs.size());
            r->inputs.push_back(feedback);
        }
        // With function !CK*D+CK*Q_NEXT, output Q, no SEQ line and PIN lines D then CK, the inputs
        // are D, CK, Q_NEXT. The positions of CK, D, Q_NEXT are then 1, 0, 2, giving
        // o=(!p1*p0)+(p1*p2);. No -1 remains, because the PIN check above has passed.
        std::vector<int> position(c.function_inputs.size(), -1);
        for (size_t i = 0; i < c.function_inputs.size(); ++i)
            for (size_t k = 0; k < r->inputs.size(); ++k)
                if (r->inputs[k] == c.function_inputs[i])
                    position[i] = static_cast<int>(k);
        r->equation = "o=" + write_expression(*c.function, position, true) + ";";
        return true;
    }

    Lexer lexer_;
    // The lookahead token; copy its text or line before advance replaces it.
    Token tok_;
    int last_line_ = 1;
    std::string where_;
};

// Reads the text up to the end of the file or to a NUL byte, which is never
// part of GENLIB text (so an endless device ends at once); `*nul` tells
// which. False on a read error.
bool read_all(FILE* in, std::string* text, bool* nul)
{
    char buffer[65536];
    size_t got;
    *nul = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        const void* zero = std::memchr(buffer, '\0', got);
        if (zero) {
            // The text before the NUL is kept so that genlib_parse can count its lines.
            text->append(buffer, static_cast<const char*>(zero) - buffer);
            *nul = true;
            return true;
        }
        text->append(buffer, got);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    return !std::ferror(in);
}

}  // namespace

std::string genlib_input_placeholder(size_t k)
{
    // The number is a position in the record's inputs, so p0 is the first of them.
    return std::string("p").append(std::to_string(k));
}

bool genlib_parse_text(const std::string& text, std::vector<GateRecord>* records,
                       std::string* where)
{
    records->clear();
    if (where)
        where->clear();
    GenlibParser parser(text);
    if (parser.run(records))
        return true;
    // Discards the cells read before the error, so the caller gets either the whole library or
    // nothing.
    records->clear();
    if (where)
        *where = parser.where();
    return false;
}

bool genlib_parse(FILE* in, std::vector<GateRecord>* records, std::string* where)
{
    records->clear();
    if (where)
        where->clear();
    // A null stream fails with an empty message, unlike a read error.
    if (!in)
        return false;
    std::string text;
    bool nul = false;
    if (!read_all(in, &text, &nul)) {
        if (where)
            *where = "read error";
        return false;
    }
    if (nul) {
        if (where)
            *where = "line " + std::to_string(1 + std::count(text.begin(), text.end(), '\n')) +
                     ": invalid character '\\0'";
        return false;
    }
    return genlib_parse_text(text, records, where);
}
