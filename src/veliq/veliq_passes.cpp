/*
 * Provides the two steps the expansion runs on a node: one hands its eager children to a callback,
 * the other looks at the results and replaces the node by a fail when it finds one. They must run
 * in that order, since the second judges children the first has had expanded. Both agree on which
 * children are eager, except that for an IF the second looks only at the condition. Both also
 * classify kinds by range, so they depend on the order of the kind enum.
 */
#include "veliq/veliq_passes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veliq/veliq_printer.h"

void veliq_pre_expand_children(VeliqExpr& node, const std::function<void(VeliqExpr&)>& f)
{
    VeliqExprKind kind = node.kind();
    // The range tests rely on leaves coming first, then unary kinds up to CARD, then binary kinds
    // up to IN. IMPLIES lies in the binary range but is tested earlier, because its right side
    // must stay unvisited.
    if (kind <= VELIQ_VARIABLE)
        return;
    if (kind <= VELIQ_CARD) {
        f(*veliq_unary_operand(node));
        return;
    }
    if (kind == VELIQ_IMPLIES) {
        f(node.binary()->lhs);
        return;
    }
    if (kind <= VELIQ_IN) {
        f(node.binary()->lhs);
        f(node.binary()->rhs);
        return;
    }
    switch (kind) {
        case VELIQ_SUBSTRING:
        case VELIQ_IF: {
            VeliqTernaryNode* t = node.ternary();
            f(t->first);
            f(t->second);
            f(t->third);
            return;
        }
        case VELIQ_AND:
        case VELIQ_OR:
            // Later operands stay unexpanded, and the check keeps an empty list from being
            // indexed.
            if (!node.list()->operands.empty())
                f(node.list()->operands[0]);
            return;
        case VELIQ_XOR:
        case VELIQ_LIST:
            for (VeliqExpr& o : node.list()->operands)
                f(o);
            return;
        case VELIQ_THRESHOLD_LIST:
            f(node.threshold_list()->k);
            for (VeliqExpr& o : node.threshold_list()->operands)
                f(o);
            return;
        case VELIQ_FORALL:
        case VELIQ_EXISTS:
        case VELIQ_XORSUM:
        case VELIQ_GATHER:
            f(node.binder()->domain);
            return;
        case VELIQ_THRESHOLD:
            f(node.threshold_binder()->k);
            f(node.threshold_binder()->domain);
            return;
        case VELIQ_LET:
            // Only the bound value is eager; the variable and the body are left as they are.
            f(node.ternary()->second);
            return;
        default:
            return;
    }
}

const std::string& veliq_fail_message(const VeliqExpr& fail)
{
    // The reference points to text held by the fail, so it must be used before that fail is
    // replaced.
    return veliq_unary_operand(fail)->text();
}

VeliqExpr veliq_non_static_fail(const VeliqExpr& fail)
{
    // The printed form keeps its keyword and quotes: a fail with message x gives the message
    // Non-static fail: fail "x".
    return make_veliq_fail("Non-static fail: " + veliq_expr_to_string(fail));
}

namespace {

// The node becomes a copy of `child` when it is a fail.
void take_if_fail(VeliqExpr& node, VeliqExpr& child)
{
    // The child lives inside the tree being replaced and is moved from, so callers return without
    // touching either again.
    if (child.kind() == VELIQ_FAIL)
        node = std::move(child);
}

// True when `line` is one of the lines of `text`.
bool has_line(const std::string& text, std::string_view line)
{
    // A hit counts only if it is bounded by newlines or the ends of the text. Searching for "ab"
    // in "abc\nab" rejects the hit at 0, as 'c' follows, and accepts the one at 4.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        size_t end = at + line.size();
        if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\n'))
            return true;
    }
    return false;
}

// The node becomes one fail with the messages of the failing children, each
// line once (a name missing in many places is reported once).
void join_fails(VeliqExpr& node, const std::vector<const VeliqExpr*>& children)
{
    std::string message;
    // Kept apart from the message, because a fail with an empty message still counts as a fail.
    bool any = false;
    for (const VeliqExpr* c : children) {
        if (c->kind() != VELIQ_FAIL)
            continue;
        const std::string& text = veliq_fail_message(*c);
        if (!any) {
            message = text;
            any = true;
            continue;
        }
        // Joining "a\nb" with "b\nc" gives "a\nb\nc". With <= the loop also sees an empty last
        // line, and it ends because start then passes the size.
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string_view line(text.data() + start, end - start);
            if (!has_line(message, line)) {
                message += '\n';
                message += line;
            }
            start = end + 1;
        }
    }
    // Assigned only after the loop, since the children are pointers into the node.
    if (any)
        node = make_veliq_fail(std::move(message));
}

}  // namespace

void veliq_propagate_fail(VeliqExpr& node)
{
    VeliqExprKind kind = node.kind();
    if (kind <= VELIQ_FAIL)
        return;
    if (kind <= VELIQ_CARD) {
        take_if_fail(node, *veliq_unary_operand(node));
        return;
    }
    if (kind == VELIQ_IMPLIES) {
        take_if_fail(node, node.binary()->lhs);
        return;
    }
    if (kind <= VELIQ_IN) {
        join_fails(node, {&node.binary()->lhs, &node.binary()->rhs});
        return;
    }
    switch (kind) {
        case VELIQ_SUBSTRING: {
            VeliqTernaryNode* t = node.ternary();
            join_fails(node, {&t->first, &t->second, &t->third});
            return;
        }
        case VELIQ_IF:
            // A fail in either branch leaves the IF standing; only a failed condition replaces it.
            take_if_fail(node, node.ternary()->first);
            return;
        case VELIQ_AND:
        case VELIQ_OR:
            if (!node.list()->operands.empty())
                take_if_fail(node, node.list()->operands[0]);
            return;
        case VELIQ_XOR:
        case VELIQ_LIST: {
            std::vector<const VeliqExpr*> children;
            for (const VeliqExpr& o : node.list()->operands)
                children.push_back(&o);
            join_fails(node, children);
            return;
        }
        case VELIQ_THRESHOLD_LIST: {
            // The threshold goes first, so its message precedes those of the operands.
            std::vector<const VeliqExpr*> children = {&node.threshold_list()->k};
            for (const VeliqExpr& o : node.threshold_list()->operands)
                children.push_back(&o);
            join_fails(node, children);
            return;
        }
        case VELIQ_FORALL:
        case VELIQ_EXISTS:
        case VELIQ_XORSUM:
        case VELIQ_GATHER:
            take_if_fail(node, node.binder()->domain);
            return;
        case VELIQ_THRESHOLD:
            join_fails(node, {&node.threshold_binder()->k, &node.threshold_binder()->domain});
            return;
        case VELIQ_LET:
            take_if_fail(node, node.ternary()->second);
            return;
        default:
            return;
    }
}
