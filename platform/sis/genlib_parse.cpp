// GENLIB reader: GATE and LATCH statements with their PIN and SEQ lines.
// Anything else (unknown keywords, CLOCK or CONSTRAINT lines, malformed
// numbers or expressions) is a syntax error.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sis/genlib_format.h"
#include "sis/library.h"

namespace {

struct Token {
    enum Kind { WORD, QUOTED, PUNCT, END } kind = END;
    std::string text;
};

bool is_punct(char c)
{
    return c == '=' || c == ';' || c == '(' || c == ')' || c == '!' || c == '*' || c == '+' || c == '\'';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    // False on an unterminated quote.
    bool next(Token* t)
    {
        for (;;) {
            while (pos_ < text_.size() && is_blank(text_[pos_]))
                ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '#') {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        t->text.clear();
        if (pos_ >= text_.size()) {
            t->kind = Token::END;
            return true;
        }
        char c = text_[pos_];
        if (c == '"') {
            size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos)
                return false;
            t->kind = Token::QUOTED;
            t->text = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return true;
        }
        if (is_punct(c)) {
            t->kind = Token::PUNCT;
            t->text = std::string(1, c);
            ++pos_;
            return true;
        }
        size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_]) && !is_punct(text_[pos_]) && text_[pos_] != '"' &&
               text_[pos_] != '#')
            ++pos_;
        t->kind = Token::WORD;
        t->text = text_.substr(start, pos_ - start);
        return true;
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

bool parse_number(const std::string& text, double* value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

struct Pin {
    std::string name;  // "*" for all inputs
};

struct Statement {
    bool latch = false;
    std::string name;
    double area = 0.0;
    std::string output;
    std::string expression;  // tokens joined by blanks
    std::vector<Pin> pins;
    bool has_seq = false;
    std::string feedback;    // empty for ANY
    int type = LATCH_COMBINATIONAL;
};

class GenlibParser {
public:
    explicit GenlibParser(const std::string& text) : lexer_(text) {}

    bool run(FILE* out)
    {
        if (!advance())
            return false;
        std::vector<std::string> names;
        while (tok_.kind != Token::END) {
            Statement s;
            if (!statement(&s))
                return false;
            GateRecord record;
            if (!to_record(s, &record))
                return false;
            for (const std::string& n : names)
                if (n == record.name)
                    return false;  // a gate name used twice
            names.push_back(record.name);
            if (!write_gate_record(out, record))
                return false;
        }
        return true;
    }

private:
    bool advance() { return lexer_.next(&tok_); }

    bool is_word(const char* w) const { return tok_.kind == Token::WORD && tok_.text == w; }
    bool is_punct(char c) const { return tok_.kind == Token::PUNCT && tok_.text[0] == c; }

    bool take_name(std::string* out)
    {
        if (tok_.kind != Token::WORD && tok_.kind != Token::QUOTED)
            return false;
        if (tok_.text.empty())
            return false;
        *out = tok_.text;
        return advance();
    }

    bool take_number(double* out)
    {
        if (tok_.kind != Token::WORD || !parse_number(tok_.text, out))
            return false;
        return advance();
    }

    bool statement(Statement* s)
    {
        if (is_word("GATE"))
            s->latch = false;
        else if (is_word("LATCH"))
            s->latch = true;
        else
            return false;
        if (!advance() || !take_name(&s->name) || !take_number(&s->area))
            return false;
        if (tok_.kind != Token::WORD)
            return false;
        s->output = tok_.text;
        if (!advance() || !is_punct('='))
            return false;
        if (!advance())
            return false;
        while (!is_punct(';')) {
            if (tok_.kind == Token::END || tok_.kind == Token::QUOTED)
                return false;
            if (!s->expression.empty())
                s->expression += ' ';
            s->expression += tok_.text;
            if (!advance())
                return false;
        }
        if (s->expression.empty() || !advance())
            return false;
        while (is_word("PIN")) {
            if (!advance())
                return false;
            Pin pin;
            if (is_punct('*')) {
                pin.name = "*";
                if (!advance())
                    return false;
            } else if (!take_name(&pin.name)) {
                return false;
            }
            if (!(is_word("INV") || is_word("NONINV") || is_word("UNKNOWN")) || !advance())
                return false;
            for (int i = 0; i < 6; ++i) {
                double value;
                if (!take_number(&value))
                    return false;
            }
            s->pins.push_back(pin);
        }
        if (is_word("SEQ")) {
            if (!s->latch || !advance())
                return false;
            std::string out_name, feedback;
            if (!take_name(&out_name) || !take_name(&feedback) || tok_.kind != Token::WORD)
                return false;
            if (out_name != s->output)
                return false;
            const char* types[] = {"ACTIVE_HIGH", "ACTIVE_LOW", "RISING_EDGE", "FALLING_EDGE", nullptr, "ASYNCH"};
            int type = -1;
            for (int i = 0; i < 6; ++i)
                if (types[i] && tok_.text == types[i])
                    type = i;
            if (type < 0 || !advance())
                return false;
            s->has_seq = true;
            s->feedback = feedback == "ANY" ? std::string() : feedback;
            s->type = type;
        } else if (s->latch) {
            s->type = LATCH_UNKNOWN;
        }
        return true;
    }

    bool to_record(const Statement& s, GateRecord* r)
    {
        r->name = s.name;
        r->area = s.area;
        r->type = s.latch ? s.type : LATCH_COMBINATIONAL;
        r->equation = s.output + "=" + s.expression + ";";
        NetworkPtr net = read_eqn_string(r->equation);
        if (!net)
            return false;
        std::vector<std::string> function_inputs;
        for (int i = 0; i < network_num_pi(*net); ++i)
            function_inputs.push_back(node_name(network_get_pi(*net, i)));
        auto in_function = [&](const std::string& name) {
            for (const std::string& f : function_inputs)
                if (f == name)
                    return true;
            return false;
        };
        bool star = false;
        std::vector<std::string> pins;
        for (const Pin& p : s.pins) {
            if (p.name == "*") {
                if (star || !pins.empty())
                    return false;
                star = true;
                continue;
            }
            if (star || !in_function(p.name))
                return false;
            for (const std::string& q : pins)
                if (q == p.name)
                    return false;
            if (p.name != s.feedback)
                pins.push_back(p.name);
        }
        if (star) {
            pins.clear();
            for (const std::string& f : function_inputs)
                if (f != s.feedback)
                    pins.push_back(f);
        }
        // Every function input but the feedback needs a pin line.
        for (const std::string& f : function_inputs) {
            if (f == s.feedback)
                continue;
            bool found = false;
            for (const std::string& p : pins)
                found = found || p == f;
            if (!found)
                return false;
        }
        r->inputs = pins;
        r->latch_pin = -1;
        if (!s.feedback.empty() && in_function(s.feedback)) {
            r->latch_pin = static_cast<int>(r->inputs.size());
            r->inputs.push_back(s.feedback);
        }
        return true;
    }

    Lexer lexer_;
    Token tok_;
};

bool read_all(FILE* in, std::string* text)
{
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text->append(buffer, got);
    return !std::ferror(in);
}

}  // namespace

bool genlib_parse(FILE* in, FILE* out, const std::string& source_name, int flag)
{
    (void)source_name;
    (void)flag;
    if (!in || !out)
        return false;
    std::string text;
    if (!read_all(in, &text))
        return false;
    GenlibParser parser(text);
    return parser.run(out) && std::fflush(out) == 0;
}
