/*
 * Encodes a predicate tree into a SAT formula by recursive descent, with a memo entry per node.
 * The constructor indexes the model's events and conditions; literal() then returns the entry, or
 * fills it by way of a gate, a counting circuit, a let binding or a configuration atom. The
 * polarity passed down says which directions of a definition are needed, and a chain of bindings
 * tracks the lets around the current node.
 */
#include "veliq/veliq_encoder.h"

#include <cassert>

#include "boolean/bit_vector_encoder.h"
#include "boolean/sat_formula.h"
#include "model/conditions_by_place.h"
#include "model/configuration.h"
#include "veliq/veliq_atom_encoding.h"
#include "veliq/veliq_environment.h"

namespace {

// One overload per model kind, so that the constructor can be written once.
auto events_of_transitions(const PnPrefix& prefix)
{
    return pn_prefix_events_by_transition(prefix);
}
auto events_of_transitions(const StgPrefix& prefix)
{
    return events_by_transition(prefix, true);
}
auto events_of_transitions(const PnMergedProcess& process)
{
    return pn_merged_events_by_transition(process);
}

// The flag is false here and true where the environment builds its own lists: place atoms need
// just the conditions that can lie in a final cut.
auto final_cut_conditions(const PnPrefix& prefix)
{
    return pn_prefix_conditions_by_place(prefix, false);
}
auto final_cut_conditions(const StgPrefix& prefix)
{
    return stg_conditions_by_place(prefix, false);
}
auto final_cut_conditions(const PnMergedProcess& process)
{
    return pn_merged_conditions_by_place(process, false);
}

}  // namespace

template <class Model>
VeliqEncoder<Model>::VeliqEncoder(Checker& checker_in, int32_t group_in)
    : checker(checker_in), group(group_in)
{
    const Model& model = checker.veliq_model();
    transition_events = events_of_transitions(model);
    if constexpr (std::is_same_v<Model, StgPrefix>) {
        signal_events = events_by_signal(model, true);
        signal_chains = group_events_into_signal_chains(model);
    }
    place_conditions = final_cut_conditions(model);
}

template <class Model>
LiteralSlot& VeliqEncoder<Model>::literal(const VeliqExpr& node, int32_t p)
{
    assert(node.kind() != VELIQ_FAIL);
    if (node.kind() == VELIQ_VARIABLE) {
        // The innermost binding of the name wins, and the variable shares the entry of its value.
        // In let x = a in let x = !x in x, the x inside !x is looked up from the outer let and
        // finds a, not itself.
        const Binding* b = scope;
        while (b != nullptr && *b->name != node.text())
            b = b->outer;
        assert(b != nullptr);
        const Binding* inner = scope;
        scope = b->outer;
        LiteralSlot& bound = literal(*b->value, p);
        scope = inner;
        return bound;
    }
    // This reference is held across recursive calls that add entries, which works because
    // unordered_map does not move its elements when it grows.
    LiteralSlot& entry =
        memo.try_emplace(&node, LiteralSlot{LIT_UNSET, POLARITY_BOTH}).first->second;
    if (entry.usable_for(p))
        return entry;
    switch (node.kind()) {
        case VELIQ_BOOL:
            entry.literal = node.boolean() ? LIT_TRUE : LIT_FALSE;
            entry.polarity = POLARITY_BOTH;
            break;
        case VELIQ_NOT: {
            // Negation swaps the two directions, so the operand is asked for in the opposite
            // polarity; the NOT itself needs no gate.
            const LiteralSlot& e = literal(node.unary()->operand, -p);
            entry.literal = e.literal.negated();
            entry.polarity = -e.polarity;
            break;
        }
        case VELIQ_AND:
        case VELIQ_OR:
        case VELIQ_XOR:
        case VELIQ_IF:
            encode_gate(node, entry, p);
            break;
        case VELIQ_THRESHOLD_LIST:
            encode_threshold(node, entry);
            break;
        case VELIQ_LET:
            encode_let(node, entry, p);
            break;
        case VELIQ_STATE:
        case VELIQ_ENABLED:
        case VELIQ_NEXT:
            encode_atom(node, entry, p);
            break;
        default:
            // Expansion and normalisation leave no other kind.
            assert(false && "VELIQ node kind not encodable");
            entry.literal = LIT_FALSE;
            entry.polarity = POLARITY_BOTH;
            break;
    }
    return entry;
}

template <class Model>
void VeliqEncoder<Model>::encode_gate(const VeliqExpr& node, LiteralSlot& entry, int32_t p)
{
    LiteralVector operands;
    GateOp op = GATE_AND;
    switch (node.kind()) {
        case VELIQ_AND:
        case VELIQ_OR:
            op = node.kind() == VELIQ_AND ? GATE_AND : GATE_OR;
            for (const VeliqExpr& x : node.list()->operands)
                operands.push_back(literal(x, p).literal);
            break;
        case VELIQ_XOR:
            // The result can flip either way with each operand, so both directions are needed
            // whatever p is.
            op = GATE_XOR;
            for (const VeliqExpr& x : node.list()->operands)
                operands.push_back(literal(x, POLARITY_BOTH).literal);
            break;
        default: {
            // c ? a : b as ITE(~c, a, b): a when ~c is false, b when it is true.
            const VeliqTernaryNode* t = node.ternary();
            op = GATE_ITE;
            // The condition acts in both senses, selecting one branch or the other, while the
            // branches need only p.
            operands.push_back(literal(t->first, POLARITY_BOTH).literal.negated());
            operands.push_back(literal(t->second, p).literal);
            operands.push_back(literal(t->third, p).literal);
            break;
        }
    }
    checker.veliq_formula().define_gate_literal(entry, op, operands, group, p);
}

template <class Model>
void VeliqEncoder<Model>::encode_threshold(const VeliqExpr& node, LiteralSlot& entry)
{
    const VeliqThresholdListNode* t = node.threshold_list();
    int32_t k = t->k.number();
    entry.polarity = POLARITY_BOTH;
    // At least k is encoded as more than k - 1, so k = 2 asks for more than 1. For k = 0 the cast
    // of -1 would give a huge bound that no count exceeds, so these cases are settled as true
    // first.
    if (k <= 0) {
        entry.literal = LIT_TRUE;
        return;
    }
    LiteralVector operands;
    for (const VeliqExpr& x : t->operands)
        operands.push_back(literal(x, POLARITY_BOTH).literal);
    BitVectorEncoder numbers(checker.veliq_formula());
    entry.literal = numbers.more_than(operands, static_cast<uint64_t>(k - 1), group, POLARITY_BOTH);
}

template <class Model>
void VeliqEncoder<Model>::encode_let(const VeliqExpr& node, LiteralSlot& entry, int32_t p)
{
    const VeliqTernaryNode* t = node.ternary();
    // The binding lives on the stack and its value is encoded only when the body reaches the
    // variable, so scope must be set back before this returns.
    Binding binding{&t->first.text(), &t->second, scope};
    scope = &binding;
    const LiteralSlot& body = literal(t->third, p);
    scope = binding.outer;
    entry = body;
}

template <class Model>
void VeliqEncoder<Model>::encode_atom(const VeliqExpr& node, LiteralSlot& entry, int32_t p)
{
    const VeliqCountedNode* atom = node.counted();
    uint32_t k = atom->count;
    // The block must exist before its literals are asked for.
    checker.configuration_block(k, group);
    Literal result = LIT_FALSE;
    switch (node.kind()) {
        case VELIQ_STATE:
            result = state_literal(k, atom->operand, p);
            break;
        case VELIQ_ENABLED:
            result = enabled_literal(k, atom->operand, p);
            break;
        default:
            result = next_literal(k, atom->operand, p);
            break;
    }
    // A literal asked again with the other polarity now has both directions.
    entry.polarity = result.is_constant() || entry.literal != LIT_UNSET ? POLARITY_BOTH : p;
    // Stored last, since the polarity above depends on whether the old literal was still unset.
    entry.literal = result;
}

// The header declares these instantiations extern, so a new model kind needs a line in both
// places.
template class VeliqEncoder<PnPrefix>;
template class VeliqEncoder<StgPrefix>;
template class VeliqEncoder<PnMergedProcess>;
