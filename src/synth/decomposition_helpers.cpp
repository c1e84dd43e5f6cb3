/*
 * Builds, names and hashes decomposition candidates and supplies small ordering and lookup
 * operations for the decomposition task. The three factories pass their arguments to the matching
 * Decomposition constructor, so a candidate gets its kind and the parts that kind uses in one
 * place. The hash takes the gate by the text decomposition_gate_text gives, which also covers
 * candidates that are collapsed or have no gate. The ordering functions work on positions or on
 * signal order and are stable, so equal elements keep their sequence. No state is shared between
 * calls apart from two constant strings.
 */
#include "synth/decomposition_helpers.h"

#include <algorithm>
#include <numeric>

#include "logic/cube_text.h"
#include "model/stg_check.h"
#include "runtime/fnv_hash.h"
#include "synth/decomposition_task_base.h"

const std::string& decomposition_gate_text(const Decomposition& d, const GateLibrary& library)
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kCollapsed = "COLLAPSED", kNone;
    if (d.kind == COLLAPSED)
        return kCollapsed;
    return d.gate ? library.name(*d.gate) : kNone;
}

uint32_t decomposition_hash(const Decomposition& d, const GateLibrary& library)
{
    const std::string& gate = decomposition_gate_text(d, library);
    unsigned char inverted = d.inverted ? 1 : 0;
    uint32_t acc = fnv1a_hash(&inverted, 1);
    // An empty handle, as in a decomposition that is not collapsed, is not hashed but counts as 0;
    // a missing signal likewise counts as kNoIndex below.
    uint32_t collapsed =
        d.collapsed_function.is_empty() ? 0 : kxbdd::bdd_hash(d.collapsed_function);
    uint32_t index = d.signal ? d.signal->index : kNoIndex;
    for (uint32_t a : {collapsed, fnv1a_hash(gate.data(), gate.size()), fnv1a_word(d.literal_count),
                       expr_hash(d.reset_expression), expr_hash(d.expression), fnv1a_word(index),
                       fnv1a_word(static_cast<uint32_t>(d.kind))})
        acc = hash_combine(a, acc);
    // Sub-functions enter one by one in pin order, by their function alone: matches and insertions
    // found during evaluation do not change the hash.
    for (const SubFunction& s : d.subfunctions)
        acc = hash_combine(acc, kxbdd::bdd_hash(s.function));
    return acc;
}

bool is_literal(const BddHandle& f)
{
    // A constant has no top variable to compare with, so it must leave first.
    if (f.is_constant())
        return false;
    // Its top variable or that variable's negation, compared without taking
    // the regular node of a large function.
    const BddHandle x = BddHandle::variable(f.top_index());
    return f == x || f == bdd_not(x);
}

// A BOOL decomposition has one expression. The empty conjunction fills the place of the reset
// expression, which decomposition_hash reads for all kinds.
Decomposition make_bool_decomposition(const Signal* signal, uint32_t literals, bool inverted,
                                      const std::vector<BddHandle>& functions, LogicExpr expression,
                                      std::optional<GateId> gate)
{
    return Decomposition(BOOL, signal, literals, inverted, functions, std::move(expression),
                         LogicExpr(ExprAnd{}), gate);
}

Decomposition make_monot_decomposition(const Signal* signal, uint32_t literals, bool inverted,
                                       const std::vector<BddHandle>& functions,
                                       LogicExpr set_expression, LogicExpr reset_expression,
                                       std::optional<GateId> gate)
{
    return Decomposition(MONOT, signal, literals, inverted, functions, std::move(set_expression),
                         std::move(reset_expression), gate);
}

// No gate is passed: for this kind the collapsed function stands in where others use the top gate,
// as in remaining_function and top_area.
Decomposition make_collapsed_decomposition(const Signal* signal, uint32_t literals,
                                           BddHandle collapsed,
                                           const std::vector<BddHandle>& functions,
                                           LogicExpr expression)
{
    return Decomposition(signal, literals, std::move(collapsed), functions, std::move(expression));
}

void print_cover_to_stream(const CubeList& cover, FILE* stream)
{
    std::fputs(cover_to_string(cover).c_str(), stream);
    std::fflush(stream);
}

// Shorter vectors are filled up with zeros; longer ones lose what follows the fifth value.
void resize_to_five(std::vector<uint32_t>& values)
{
    values.resize(5, 0);
}

// Entry i tells which value belongs at place i: {30, 10, 20} in ascending order gives {1, 2, 0}.
// This is the form apply_permutation takes. The comparator must be a strict ordering, false for
// equal values.
std::vector<uint32_t> sorted_index_permutation(const std::vector<uint64_t>& values,
                                               const std::function<bool(uint64_t, uint64_t)>& less)
{
    std::vector<uint32_t> positions(values.size());
    std::iota(positions.begin(), positions.end(), 0u);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](uint32_t a, uint32_t b) { return less(values[a], values[b]); });
    return positions;
}

std::vector<BddHandle> signal_variables_of(const DecompositionTaskBase& task,
                                           const std::vector<const Signal*>& signals)
{
    std::vector<BddHandle> out;
    for (const Signal* s : signals)
        out.push_back(task.signal_variable(s));
    return out;
}

std::vector<const Signal*> signals_of_names(const DecompositionTaskBase& task,
                                            const std::vector<std::string>& first,
                                            const std::vector<std::string>& second)
{
    std::vector<const Signal*> out;
    for (const auto* names : {&first, &second})
        for (const std::string& name : *names)
            if (const Signal* s = find_signal(task.model(), name))
                out.push_back(s);
    // Sorting mixes the two lists; for a signal named in both, the entry from the first comes
    // first.
    std::stable_sort(out.begin(), out.end(), signal_support_less);
    return out;
}

// Cost i belongs to solutions[i], so positions sorted by these costs can be applied to the
// solutions. The pointers must not be null.
std::vector<uint64_t> collect_solution_costs(
    const std::vector<std::unique_ptr<Solution>>& solutions)
{
    std::vector<uint64_t> out;
    for (const auto& s : solutions)
        out.push_back(s->total_cost());
    return out;
}
