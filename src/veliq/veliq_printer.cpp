/*
 * Prints an expression tree as text using an explicit stack in place of recursion, so depth costs
 * heap memory and not call stack. The loop in run pops a fragment, writes it if it is plain text,
 * and otherwise breaks the node into its leading text and a list of further fragments, which go
 * back on the stack in reverse. Parentheses are decided while a parent is being broken up, by
 * comparing precedence and associativity of parent and child. The keyword and operator tables are
 * indexed by kind, so they must stay in step with the enum.
 */
#include "veliq/veliq_printer.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

int veliq_print_precedence(VeliqExprKind kind)
{
    // Leaves and kinds with their own delimiters get the top value, so no parent puts parentheses
    // around them. Lower values do get them: a sum (96) under a product (97) prints as (a + b) *
    // c.
    if (kind <= VELIQ_VARIABLE || (kind >= VELIQ_THRESHOLD_LIST && kind <= VELIQ_LET))
        return 100;
    switch (kind) {
        case VELIQ_NEXT:
        case VELIQ_SUBSTRING:
            return 99;
        case VELIQ_MUL:
        case VELIQ_DIV:
        case VELIQ_MOD:
        case VELIQ_INTERSECTION:
            return 97;
        case VELIQ_ADD:
        case VELIQ_SUB:
        case VELIQ_CONCAT:
        case VELIQ_UNION:
        case VELIQ_DIFFERENCE:
            return 96;
        case VELIQ_IN:
            return 95;
        case VELIQ_EQ:
        case VELIQ_NE:
        case VELIQ_LT:
        case VELIQ_LE:
        case VELIQ_GT:
        case VELIQ_GE:
            return 94;
        case VELIQ_AND:
            return 93;
        case VELIQ_XOR:
            return 92;
        case VELIQ_OR:
            return 91;
        case VELIQ_IMPLIES:
            return 90;
        case VELIQ_IFF:
            return 89;
        case VELIQ_IF:
            return 88;
        default:
            return 98;  // prefix operators and fail
    }
}

VeliqAssociativity veliq_print_associativity(VeliqExprKind kind)
{
    // Decided by precedence level and not by kind, so changing a number in veliq_print_precedence
    // can change associativity too. Levels 94 and 95 have none, which is why a comparison nested
    // in a comparison is parenthesised on either side.
    switch (veliq_print_precedence(kind)) {
        case 99:
            return kind == VELIQ_SUBSTRING ? VELIQ_ASSOC_LEFT : VELIQ_ASSOC_NONE;
        case 97:
        case 96:
        case 93:
        case 92:
        case 91:
        case 89:
            return VELIQ_ASSOC_LEFT;
        case 90:
        case 88:
            return VELIQ_ASSOC_RIGHT;
        default:
            return VELIQ_ASSOC_NONE;
    }
}

namespace {

const char* prefix_keyword(VeliqExprKind kind)
{
    // Indexed by distance from FAIL, so a kind added to that range needs an entry at the same
    // position. NEXT, STATE and ENABLED are written by write_node itself and are not looked up
    // here.
    static const char* const keywords[] = {
        "fail",      nullptr,       nullptr,     nullptr,    "C",       "E",         "P",
        "T",         "S",           "PP",        "TT",       "SS",      "#",         "name",
        "string",    "len",         "downclose", "trig",     "is_init", "is_cutoff", "is_input",
        "is_output", "is_internal", "is_dummy",  "is_local", "is_plus", "is_minus",  "~",
        "-",         "pre",         "post",      "cond",     "ev",      "pls",       "tran",
        "sig",       "card"};
    return keywords[kind - VELIQ_FAIL];
}

const char* binary_operator(VeliqExprKind kind)
{
    // Indexed by distance from IMPLIES. Some spellings repeat, as "+" serves sums, concatenations
    // and unions, so the operator alone does not tell the kind.
    static const char* const operators[] = {"->", "<->", "+", "-",  "*", "/", "%", "=",  "!=",
                                            "<",  "<=",  ">", ">=", "+", "+", "*", "\\", "in"};
    return operators[kind - VELIQ_IMPLIES];
}

const char* list_separator(VeliqExprKind kind)
{
    switch (kind) {
        case VELIQ_AND:
            return " & ";
        case VELIQ_OR:
            return " | ";
        case VELIQ_XOR:
            return " ^ ";
        default:
            return ", ";
    }
}

const char* binder_keyword(VeliqExprKind kind)
{
    switch (kind) {
        case VELIQ_FORALL:
            return "forall";
        case VELIQ_EXISTS:
            return "exists";
        case VELIQ_XORSUM:
            return "xorsum";
        case VELIQ_GATHER:
            return "gather";
        // The remaining quantifier; write_node has already returned for kinds that are not
        // quantifiers.
        default:
            return "threshold";
    }
}

bool is_number(const VeliqExpr& e, int32_t value)
{
    // Matches a literal only; an expression that would evaluate to the value is still printed in
    // full.
    return e.kind() == VELIQ_NUMBER && e.number() == value;
}

// One fragment of output still to be written: a node (optionally in
// parentheses), a fixed text, or a run of one character.
struct Fragment {
    // Tells which other fields count: e and paren for NODE, text for TEXT, c and n for RUN. The
    // pointers are borrowed, so the tree must outlive the printing, and the texts are string
    // literals.
    enum Type : uint8_t { NODE, TEXT, RUN } type;
    bool paren = false;
    char c = 0;
    uint32_t n = 0;
    const VeliqExpr* e = nullptr;
    const char* text = nullptr;
};

class Printer {
public:
    std::string run(const VeliqExpr& root)
    {
        todo_.push_back(node(&root, false));
        while (!todo_.empty()) {
            // Taken by value, since the entry is popped at once and expand may reallocate the
            // stack.
            Fragment p = todo_.back();
            todo_.pop_back();
            switch (p.type) {
                case Fragment::TEXT:
                    out_ += p.text;
                    break;
                case Fragment::RUN:
                    out_.append(p.n, p.c);
                    break;
                case Fragment::NODE:
                    if (p.paren) {
                        out_ += '(';
                        // Pushed before the node is expanded, so it lies beneath the node's own
                        // fragments and comes out after the last of them.
                        todo_.push_back(text(")"));
                    }
                    expand(*p.e);
                    break;
            }
        }
        // A member is not moved implicitly on return; the explicit move avoids copying the whole
        // text and leaves this printer spent.
        return std::move(out_);
    }

private:
    static Fragment node(const VeliqExpr* e, bool paren)
    {
        Fragment p{Fragment::NODE};
        p.e = e;
        p.paren = paren;
        return p;
    }
    static Fragment text(const char* t)
    {
        Fragment p{Fragment::TEXT};
        p.text = t;
        return p;
    }
    static Fragment run_of(char c, uint32_t n)
    {
        Fragment p{Fragment::RUN};
        p.c = c;
        p.n = n;
        return p;
    }

    // Writes the node's leading text now and queues the rest in order.
    void expand(const VeliqExpr& e)
    {
        parts_.clear();
        write_node(e);
        // The stack gives back the last entry first, so pushing in reverse makes the parts come
        // out in reading order. A leaf adds no parts and the loop does nothing.
        for (size_t i = parts_.size(); i-- > 0;)
            todo_.push_back(parts_[i]);
    }

    void add(Fragment p) { parts_.push_back(p); }
    void add_text(const char* t) { parts_.push_back(text(t)); }
    void add_node(const VeliqExpr& e, bool paren = false) { parts_.push_back(node(&e, paren)); }

    void write_value(const VeliqExpr& e)
    {
        char buffer[32];
        switch (e.kind()) {
            case VELIQ_BOOL:
                out_ += e.boolean() ? "true" : "false";
                break;
            case VELIQ_NUMBER:
                snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(e.number()));
                out_ += buffer;
                break;
            case VELIQ_STRING:
                out_ += '"';
                out_ += e.text();
                out_ += '"';
                break;
            case VELIQ_CONDITION:
            case VELIQ_EVENT:
                // Indexes count from zero but print from one, so index 0 becomes C 1 or E 1.
                snprintf(buffer, sizeof buffer, "%s %u", e.kind() == VELIQ_CONDITION ? "C" : "E",
                         e.ref().index + 1);
                out_ += buffer;
                break;
            case VELIQ_PLACE:
            case VELIQ_TRANSITION:
            case VELIQ_SIGNAL:
                out_ += e.kind() == VELIQ_PLACE        ? "P \""
                        : e.kind() == VELIQ_TRANSITION ? "T \""
                                                       : "S \"";
                // Without a name the quotes stay empty, as in P "".
                if (e.ref().name)
                    out_ += *e.ref().name;
                out_ += '"';
                break;
            default:
                out_ += e.text();
                break;  // variable
        }
    }

    void write_node(const VeliqExpr& e)
    {
        // Text appended to out_ directly appears before all queued fragments, so that is done only
        // for what leads the node; whatever follows a child has to be queued.
        const VeliqExprKind kind = e.kind();
        const int P = veliq_print_precedence(kind);
        auto p = [](const VeliqExpr& x) { return veliq_print_precedence(x.kind()); };
        auto a = [](const VeliqExpr& x) { return veliq_print_associativity(x.kind()); };

        if (kind <= VELIQ_VARIABLE) {
            write_value(e);
            return;
        }
        if (kind == VELIQ_NEXT) {
            const VeliqCountedNode* c = e.counted();
            // The operand stands bare only at precedence 100, so a prefix operator beneath is
            // wrapped, as in (- x)'. The stored count is one less than the number of marks: 0
            // prints x' and 2 prints x'''.
            add_node(c->operand, p(c->operand) < 100);
            add(run_of('\'', c->count + 1));
            return;
        }
        if (kind <= VELIQ_CARD) {
            // These repeat their sign like NEXT, with count 1 giving $$ or @@, but in front of the
            // operand, so the run can be written at once.
            if (kind == VELIQ_STATE || kind == VELIQ_ENABLED)
                out_.append(e.counted()->count + 1, kind == VELIQ_STATE ? '$' : '@');
            else
                out_ += prefix_keyword(kind);
            const VeliqExpr& operand = *veliq_unary_operand(e);
            // Looser operands are wrapped, and the parenthesis itself ends the keyword; others
            // need the space so that keyword and operand do not run together. This gives ~(a & b)
            // but ~ a.
            if (p(operand) < 98) {
                add_node(operand, true);
            } else {
                add_text(" ");
                add_node(operand);
            }
            return;
        }
        if (kind <= VELIQ_IN) {
            const VeliqBinaryNode* b = e.binary();
            // At equal precedence the left side stays bare only if it is left associative, and the
            // right side only if right associative. So (a - b) - c prints as a - b - c while a -
            // (b - c) keeps its parentheses, and a -> (b -> c) loses them while (a -> b) -> c does
            // not.
            add_node(b->lhs, p(b->lhs) < P || (p(b->lhs) == P && a(b->lhs) != VELIQ_ASSOC_LEFT));
            add_text(" ");
            add_text(binary_operator(kind));
            add_text(" ");
            add_node(b->rhs, p(b->rhs) < P || (p(b->rhs) == P && a(b->rhs) != VELIQ_ASSOC_RIGHT));
            return;
        }
        switch (kind) {
            case VELIQ_AND:
            case VELIQ_OR:
            case VELIQ_XOR: {
                const auto& ops = e.list()->operands;
                for (size_t i = 0; i < ops.size(); ++i) {
                    const VeliqExpr& o = ops[i];
                    bool first_left = i == 0 && a(o) == VELIQ_ASSOC_LEFT;
                    bool last_right = i + 1 == ops.size() && a(o) == VELIQ_ASSOC_RIGHT;
                    if (i > 0)
                        add_text(list_separator(kind));
                    // An AND as the first operand of an AND prints bare, but in a later position
                    // it is wrapped, as in a & (b & c). One operand prints without a separator,
                    // and an empty list adds nothing.
                    add_node(o, p(o) < P || (p(o) == P && !first_left && !last_right));
                }
                return;
            }
            case VELIQ_IF: {
                const VeliqTernaryNode* t = e.ternary();
                // IF has the lowest precedence, so here only another IF needs wrapping. It is
                // wrapped as condition or middle part and left bare at the end: a ? b : c ? d : e.
                add_node(t->first, p(t->first) < 88 ||
                                       (p(t->first) == 88 && a(t->first) != VELIQ_ASSOC_LEFT));
                add_text(" ? ");
                add_node(t->second, p(t->second) < 89);
                add_text(" : ");
                add_node(t->third, p(t->third) < 88 ||
                                       (p(t->third) == 88 && a(t->third) != VELIQ_ASSOC_RIGHT));
                return;
            }
            case VELIQ_SUBSTRING: {
                const VeliqTernaryNode* t = e.ternary();
                add_node(t->first, p(t->first) < 99);
                add_text("[");
                // A literal start of zero or less is left out, as is an open end, so a start of 0
                // with end 3 prints as x[..3]. The brackets delimit the bounds, which therefore
                // need no parentheses.
                if (!(t->second.kind() == VELIQ_NUMBER && t->second.number() <= 0))
                    add_node(t->second);
                add_text("..");
                if (!is_number(t->third, VELIQ_OPEN_END))
                    add_node(t->third);
                add_text("]");
                return;
            }
            case VELIQ_THRESHOLD_LIST: {
                const VeliqThresholdListNode* t = e.threshold_list();
                out_ += "threshold";
                // A literal threshold of 2 is left out, so threshold(a, b) stands for 2 and
                // threshold[3](a, b, c) shows its value.
                if (!is_number(t->k, 2)) {
                    add_text("[");
                    add_node(t->k);
                    add_text("]");
                }
                add_text("(");
                for (size_t i = 0; i < t->operands.size(); ++i) {
                    if (i > 0)
                        add_text(", ");
                    add_node(t->operands[i]);
                }
                add_text(")");
                return;
            }
            case VELIQ_LIST: {
                out_ += '{';
                const auto& ops = e.list()->operands;
                for (size_t i = 0; i < ops.size(); ++i) {
                    if (i > 0)
                        add_text(", ");
                    add_node(ops[i]);
                }
                add_text("}");
                return;
            }
            case VELIQ_LET: {
                const VeliqTernaryNode* t = e.ternary();
                out_ += "let ";
                add_node(t->first);
                add_text(" = ");
                add_node(t->second);
                add_text(" { ");
                add_node(t->third);
                add_text(" }");
                return;
            }
            default:
                break;
        }
        // Quantifiers.
        const VeliqExpr *variable, *domain, *condition, *body;
        out_ += binder_keyword(kind);
        // A null result means the node is a threshold quantifier, which also carries k. Both
        // branches set the same four pointers, so the rest of the layout is shared.
        if (const VeliqBinderNode* b = e.binder()) {
            variable = &b->variable;
            domain = &b->domain;
            condition = &b->condition;
            body = &b->body;
        } else {
            const VeliqThresholdBinderNode* t = e.threshold_binder();
            if (!is_number(t->k, 2)) {
                add_text("[");
                add_node(t->k);
                add_text("]");
            }
            variable = &t->variable;
            domain = &t->domain;
            condition = &t->condition;
            body = &t->body;
        }
        add_text(" ");
        add_node(*variable);
        add_text(" in ");
        add_node(*domain);
        // Only a literal true is dropped; a literal false or any other condition is printed after
        // "s.t.".
        if (!(condition->kind() == VELIQ_BOOL && condition->boolean())) {
            add_text(" s.t. ");
            add_node(*condition);
        }
        add_text(" { ");
        add_node(*body);
        add_text(" }");
    }

    std::string out_;
    // Fragments still to be written, with the next one at the back.
    std::vector<Fragment> todo_;
    // Fragments of the node being expanded, in reading order. Expansion never nests, so one buffer
    // can be cleared and reused for each node.
    std::vector<Fragment> parts_;
};

}  // namespace

std::string veliq_expr_to_string(const VeliqExpr& e)
{
    return Printer().run(e);
}
