// Reader of one equation "name = expression;" into a network.

#include <cctype>
#include <optional>
#include <string>

#include "sis/cube_ops.h"
#include "sis/network.h"

namespace {

// Node of the parsed expression: var is used by VAR, value by CONST, and children by the rest,
// with exactly one child under NOT.
struct Expr {
    enum Kind { VAR, CONST, NOT, AND, OR } kind = CONST;
    int var = -1;
    bool value = false;
    std::vector<std::unique_ptr<Expr>> children;
};

using ExprPtr = std::unique_ptr<Expr>;

bool is_name_char(char c)
{
    // isalnum is undefined for negative values, which a plain char may hold, hence the cast.
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '.' || c == '[' || c == ']' || c == ':';
}

// Recursive descent parser with one method per precedence level: expr splits on +, term on * or
// mere adjacency, and factor handles !, parentheses, names and trailing quotes. A null ExprPtr
// means a syntax error and is passed straight up. Inputs are numbered as factor meets them.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Parses the whole text; false on any syntax error.
    bool parse(std::string* lhs, ExprPtr* rhs, std::vector<std::string>* inputs)
    {
        // lhs is written as soon as it is read, so it may be set even when the parse fails; rhs
        // and inputs are filled only on success. Moving names_ out means a Parser serves for one
        // parse.
        skip();
        if (!name(lhs))
            return false;
        skip();
        if (!eat('='))
            return false;
        ExprPtr e = expr(0);
        if (!e)
            return false;
        skip();
        if (!eat(';'))
            return false;
        skip();
        // Anything but white space after the semicolon is an error, so a second equation is
        // refused.
        if (pos_ != text_.size())
            return false;
        *rhs = std::move(e);
        *inputs = std::move(names_);
        return true;
    }

private:
    // Each opening parenthesis and each leading ! passes depth + 1, and going past this limit
    // counts as a syntax error.
    static constexpr int kMaxDepth = 200;

    void skip()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    bool eat(char c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool name(std::string* out)
    {
        size_t start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            return false;
        *out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    // Tells whether a factor can begin here, which lets term read "a b" as a product without a
    // star.
    bool starts_factor()
    {
        skip();
        if (pos_ >= text_.size())
            return false;
        char c = text_[pos_];
        return c == '!' || c == '(' || is_name_char(c);
    }

    ExprPtr expr(int depth)
    {
        if (depth > kMaxDepth)
            return nullptr;
        ExprPtr first = term(depth);
        if (!first)
            return nullptr;
        auto sum = std::make_unique<Expr>();
        sum->kind = Expr::OR;
        sum->children.push_back(std::move(first));
        for (;;) {
            skip();
            if (!eat('+'))
                break;
            ExprPtr next = term(depth);
            if (!next)
                return nullptr;
            sum->children.push_back(std::move(next));
        }
        // A sum of one term is returned as that term, so an OR node has at least two children;
        // term does the same for AND.
        return sum->children.size() == 1 ? std::move(sum->children[0]) : std::move(sum);
    }

    ExprPtr term(int depth)
    {
        ExprPtr first = factor(depth);
        if (!first)
            return nullptr;
        auto product = std::make_unique<Expr>();
        product->kind = Expr::AND;
        product->children.push_back(std::move(first));
        for (;;) {
            skip();
            bool star = eat('*');
            // After an explicit star a factor must follow, so "a*" fails, while without one the
            // product simply ends.
            if (!star && !starts_factor())
                break;
            ExprPtr next = factor(depth);
            if (!next)
                return nullptr;
            product->children.push_back(std::move(next));
        }
        return product->children.size() == 1 ? std::move(product->children[0]) : std::move(product);
    }

    ExprPtr factor(int depth)
    {
        if (depth > kMaxDepth)
            return nullptr;
        skip();
        ExprPtr e;
        if (eat('!')) {
            // The recursive call also takes the quotes after the operand, so !a' is the negation
            // of a', which is a.
            ExprPtr inner = factor(depth + 1);
            if (!inner)
                return nullptr;
            e = negate(std::move(inner));
        } else if (eat('(')) {
            e = expr(depth + 1);
            if (!e)
                return nullptr;
            skip();
            if (!eat(')'))
                return nullptr;
        } else {
            std::string id;
            if (!name(&id))
                return nullptr;
            e = std::make_unique<Expr>();
            // Names may start with a digit, so only these exact spellings are constants; "10"
            // would be an input. Constants take no input index.
            if (id == "0" || id == "CONST0") {
                e->kind = Expr::CONST;
                e->value = false;
            } else if (id == "1" || id == "CONST1") {
                e->kind = Expr::CONST;
                e->value = true;
            } else {
                e->kind = Expr::VAR;
                e->var = input_index(id);
            }
        }
        // Each quote wraps the result so far, so it applies to a whole parenthesised group: (a+b)'
        // negates the sum.
        for (;;) {
            skip();
            if (!eat('\''))
                break;
            e = negate(std::move(e));
        }
        return e;
    }

    static ExprPtr negate(ExprPtr inner)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::NOT;
        e->children.push_back(std::move(inner));
        return e;
    }

    // Numbers inputs by first appearance, so "b a b" gives b index 0 and a index 1. This index is
    // also the variable's position in the cubes that to_sop builds.
    int input_index(const std::string& id)
    {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == id)
                return static_cast<int>(i);
        names_.push_back(id);
        return static_cast<int>(names_.size()) - 1;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::vector<std::string> names_;
};

// Past this many cubes in one product of the sum of products (the complement
// of a sum of k products of m literals has m^k cubes) the function is refused.
constexpr long kMaxProductCubes = 10000;

std::string g_eqn_read_error;

// Sum of products of e (or of its complement when `positive` is false); null
// when a product would pass kMaxProductCubes.
FamilyPtr to_sop(const Expr& e, bool positive, int n)
{
    CubeGeometry g(n);
    auto out = std::make_unique<SetFamily>(2 * n);
    switch (e.kind) {
        case Expr::CONST:
            // A constant that is true under the wanted polarity is the full cube; otherwise the
            // cover stays empty, which stands for 0.
            if (e.value == positive)
                out->add_words(g.full.data());
            return out;
        case Expr::VAR: {
            std::vector<uint64_t> c(g.full);
            g.set_value(c.data(), e.var, positive ? SIS_VALUE_1 : SIS_VALUE_0);
            out->add_words(c.data());
            return out;
        }
        case Expr::NOT:
            // Negation adds no node to the result: it flips the polarity, which is carried down to
            // the variables.
            return to_sop(*e.children[0], !positive, n);
        case Expr::AND:
        case Expr::OR:
            break;
    }
    // De Morgan: under negation AND becomes a sum and OR a product. The complement of a + b is
    // built as a' times b', that of ab as a' + b'.
    bool product = (e.kind == Expr::AND) == positive;
    if (product) {
        // The full cube is the neutral element of the product, so the first child comes through
        // unchanged.
        out->add_words(g.full.data());
        for (const auto& child : e.children) {
            FamilyPtr part = to_sop(*child, positive, n);
            // The size is checked before multiplying, in long to give the product room.
            // Complementing a sum of 14 two-literal products on distinct inputs reaches 8192 cubes
            // after 13 steps; the next would give 16384, so it is refused.
            if (!part || static_cast<long>(out->count()) * part->count() > kMaxProductCubes)
                return nullptr;
            out = cover_product(*out, *part);
        }
    } else {
        for (const auto& child : e.children) {
            FamilyPtr part = to_sop(*child, positive, n);
            if (!part)
                return nullptr;
            for (int i = 0; i < part->count(); ++i)
                out->add_words(part->words(i));
        }
        // Only exact copies and empty cubes go; a + ab keeps both cubes.
        drop_duplicates(*out);
    }
    return out;
}

}  // namespace

// Refers to the one string that each read_eqn_string call clears first, so copy the text if it
// must outlast the next read.
const std::string& eqn_read_error()
{
    return g_eqn_read_error;
}

NetworkPtr read_eqn_string(std::string_view text)
{
    g_eqn_read_error.clear();
    Parser parser(text);
    std::string lhs;
    ExprPtr rhs;
    std::vector<std::string> inputs;
    // A syntax error returns null with the message left empty, which sets it apart from the size
    // refusal below.
    if (!parser.parse(&lhs, &rhs, &inputs))
        return nullptr;
    // The inputs must be complete before this call, since their number fixes the width of every
    // cube.
    FamilyPtr on = to_sop(*rhs, true, static_cast<int>(inputs.size()));
    if (!on) {
        g_eqn_read_error = "the gate function is too large";
        return nullptr;
    }
    return network_from_cover(inputs, *on, lhs);
}
