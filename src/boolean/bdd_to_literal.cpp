// The literal of a BDD: one if-then-else gate per regular node, children
// before parents.
#include <unordered_map>
#include <vector>

#include "boolean/bdd_handle.h"
#include "boolean/gate.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"

using kxbdd::BddHandle;

// variable_literals is indexed by BDD variable and must cover the support of f.
Literal SatFormula::bdd_to_literal(const BddHandle& f, const LiteralVector& variable_literals,
                                   int32_t group)
{
    if (f.is_constant())
        return f.is_one() ? LIT_TRUE : LIT_FALSE;
    std::vector<BddHandle> nodes = kxbdd::bdd_nodes(f);
    std::unordered_map<int, Literal> literal_of;
    literal_of.reserve(nodes.size());
    // The last entry is the constant; every node's children come after it.
    for (size_t k = nodes.size() - 1; k-- > 0;) {
        const BddHandle& node = nodes[k];
        BddHandle then_child = node.then_child();
        BddHandle else_child = node.else_child();
        // A regular node is 1 when its variables are all 1, and so is its then child; a constant
        // there can only be one. A constant zero on the else side comes from negating LIT_TRUE
        // below.
        Literal then_literal =
            then_child.is_constant() ? LIT_TRUE : literal_of.at(then_child.node());
        Literal else_literal =
            else_child.is_constant() ? LIT_TRUE : literal_of.at(else_child.node());
        if (node.else_is_complemented())
            else_literal = else_literal.negated();
        // The gate takes the selecting variable first, then the else literal, then the then
        // literal.
        Literal result = define_gate(
            Gate(GATE_ITE, {variable_literals[node.top_index()], else_literal, then_literal}),
            group, POLARITY_BOTH);
        literal_of.emplace(node.node(), result);
    }
    Literal root = literal_of.at(nodes.front().node());
    // The gates describe regular nodes, so a complemented f is the negation of its root's literal.
    return f.is_complemented() ? root.negated() : root;
}
