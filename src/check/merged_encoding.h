#pragma once
// Configurations of a merged process (Petri-net or STG) as literals and
// clauses of one configuration block: causality, forward and backward
// conflicts, no-gap clauses between the conditions of a place in depth
// order, acyclicity (cycle_constraints.h), and the condition and place
// literals. Cut-off events never get a causality or conflict clause.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "check/configuration_variables.h"
#include "check/cycle_constraints.h"
#include "check/prefix_encoding.h"
#include "model/bit_vector.h"
#include "model/conditions_by_place.h"
#include "model/merged_process.h"

template <class TransitionT>
bool event_is_cutoff(const BasicMpEvent<TransitionT>* e)
{
    return e->cutoff;
}

// An initial condition carries tokens in the initial marking.
template <class TransitionT>
bool condition_is_initial(const BasicMpCondition<TransitionT>* c)
{
    return c->tokens != 0;
}

// The options of a merged-process task and its cycle constraint generator,
// made by the first encoding and kept for the task's life.
struct MergedConfigurationRules {
    bool backward_conflict_constraints = false;
    bool incremental_acyclic_constraint = false;
    std::unique_ptr<CycleConstraintGenerator> generator;
};

// The whole configuration encoding of one block, acyclicity included
// (with incremental_acyclic_constraint only the graph is built).
void encode_pn_merged_configuration(MergedConfigurationRules& rules, const PnMergedProcess& process,
                                    ConfigurationVariables& block, int32_t group);
void encode_stg_merged_configuration(MergedConfigurationRules& rules, const StgMergedProcess& process,
                                     ConfigurationVariables& block, int32_t group);

// Orders conditions by place index, then occurrence depth.
template <class ConditionT>
bool condition_place_depth_less(const ConditionT* a, const ConditionT* b)
{
    if (a->place->index != b->place->index)
        return a->place->index < b->place->index;
    return a->depth < b->depth;
}

// SLOT_CONDITION_PRODUCED: true for an initial condition, else the OR of
// the non-cut-off producers' event literals, with polarity p.
template <class ConditionT>
Literal encode_merged_condition_produced(ConfigurationVariables& block, const ConditionT* c, int32_t group, int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_CONDITION_PRODUCED][c->index];
    if (slot.usable_for(p))
        return slot.literal;
    if (condition_is_initial(c)) {
        slot.literal = LIT_TRUE;
        slot.polarity = POLARITY_BOTH;
        return slot.literal;
    }
    LiteralVector operands;
    for (const auto* e : c->producers)
        if (!event_is_cutoff(e))
            operands.push_back(block.slot_variable_literal(e));
    block.formula->define_gate_literal(slot, GATE_OR, operands, group, p);
    return slot.literal;
}

// SLOT_CONDITION_IN_CUT: produced and no non-cut-off consumer taken.
template <class ConditionT>
Literal encode_merged_condition_in_final_cut(ConfigurationVariables& block, const ConditionT* c, int32_t group,
                                             int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_CONDITION_IN_CUT][c->index];
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    operands.push_back(encode_merged_condition_produced(block, c, group, p));
    for (const auto* e : c->consumers)
        if (!event_is_cutoff(e))
            operands.push_back(block.slot_variable_literal(e).negated());
    block.formula->define_gate_literal(slot, GATE_AND, operands, group, p);
    return slot.literal;
}

// SLOT_PLACE_MARKED: the OR of the in-cut literals of the listed conditions.
template <class PlaceT, class ConditionT>
Literal encode_merged_place_marked(const PlaceT* place, const std::vector<ConditionT*>& conditions,
                                   ConfigurationVariables& block, int32_t group, int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_PLACE_MARKED][place->index];
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    for (const ConditionT* c : conditions)
        operands.push_back(encode_merged_condition_in_final_cut(block, c, group, p));
    block.formula->define_gate_literal(slot, GATE_OR, operands, group, p);
    return slot.literal;
}

// Every non-cut-off event implies that its preset conditions are produced.
template <class Process>
void encode_merged_causality(const Process& process, ConfigurationVariables& block, int32_t group)
{
    SatFormula& formula = *block.formula;
    for (const auto* e : process.events) {
        if (event_is_cutoff(e))
            continue;
        Literal n = block.slot_variable_literal(e).negated();
        for (const auto* c : e->preset) {
            Literal y = encode_merged_condition_produced(block, c, group, POLARITY_POSITIVE);
            formula.clause.clear();
            formula.clause.push_back(n);
            formula.clause.push_back(y);
            formula.add_normalised_clause(formula.clause, group);
        }
    }
}

namespace merged_detail {

// Conditions whose at-most-one constraint over `users` (consumers or
// producers) is implied by another's; candidates are the `sides` (presets
// or postsets) of c's non-cut-off users.
template <class Process, class Users, class Sides>
BitVector redundant_conflicts(const Process& process, Users users, Sides sides)
{
    using ConditionT = typename Process::ConditionType;
    BitVector redundant(static_cast<uint32_t>(process.conditions.size()));
    std::vector<uint8_t> marked(process.events.size(), 0);
    std::vector<ConditionT*> candidates;
    for (const ConditionT* c : process.conditions) {
        if (redundant.test(c->index))
            continue;
        uint32_t k = 0;
        candidates.clear();
        for (const auto* f : users(c)) {
            if (event_is_cutoff(f))
                continue;
            marked[f->index] = 1;
            ++k;
            for (ConditionT* d : sides(f))
                candidates.push_back(d);
        }
        if (k < 2) {
            redundant.set(c->index);
        } else {
            std::sort(candidates.begin(), candidates.end(),
                      [](const ConditionT* a, const ConditionT* b) { return a->index < b->index; });
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            for (const ConditionT* d : candidates) {
                if (d->index <= c->index || redundant.test(d->index))
                    continue;
                uint32_t m = 0;
                uint32_t u = 0;
                for (const auto* f : users(d)) {
                    if (event_is_cutoff(f))
                        continue;
                    ++m;
                    u += marked[f->index] ? 0 : 1;
                }
                if (u == 0) {
                    redundant.set(d->index);
                } else if (m == k + u) {
                    redundant.set(c->index);
                    break;
                }
            }
        }
        for (const auto* f : users(c))
            marked[f->index] = 0;
    }
    return redundant;
}

// At most one of the non-cut-off users of each condition not in `redundant`.
template <class Process, class Users>
void encode_at_most_one_user(const Process& process, ConfigurationVariables& block, int32_t group,
                             const BitVector& redundant, Users users)
{
    LiteralVector literals;
    for (const auto* c : process.conditions) {
        if (redundant.test(c->index))
            continue;
        literals.clear();
        for (const auto* f : users(c))
            if (!event_is_cutoff(f))
                literals.push_back(block.slot_variable_literal(f));
        block.formula->add_at_most_one(literals, group);
    }
}

}  // namespace merged_detail

template <class Process>
BitVector merged_redundant_forward_conflicts(const Process& process)
{
    return merged_detail::redundant_conflicts(
        process, [](const auto* c) -> const auto& { return c->consumers; },
        [](const auto* e) -> const auto& { return e->preset; });
}

template <class Process>
BitVector merged_redundant_backward_conflicts(const Process& process)
{
    return merged_detail::redundant_conflicts(
        process, [](const auto* c) -> const auto& { return c->producers; },
        [](const auto* e) -> const auto& { return e->postset; });
}

// At most one non-cut-off consumer of each condition is in the block.
template <class Process>
void encode_merged_forward_conflicts(const Process& process, ConfigurationVariables& block, int32_t group)
{
    merged_detail::encode_at_most_one_user(process, block, group, merged_redundant_forward_conflicts(process),
                                           [](const auto* c) -> const auto& { return c->consumers; });
}

// At most one non-cut-off producer of each condition is in the block.
template <class Process>
void encode_merged_backward_conflicts(const Process& process, ConfigurationVariables& block, int32_t group)
{
    merged_detail::encode_at_most_one_user(process, block, group, merged_redundant_backward_conflicts(process),
                                           [](const auto* c) -> const auto& { return c->producers; });
}

// A condition of a place is produced only if the one at the next smaller
// depth present is produced.
template <class Process>
void encode_merged_no_gap(const Process& process, ConfigurationVariables& block, int32_t group)
{
    using ConditionT = typename Process::ConditionType;
    std::vector<ConditionT*> sorted(process.conditions.begin(), process.conditions.end());
    std::stable_sort(sorted.begin(), sorted.end(), condition_place_depth_less<ConditionT>);
    SatFormula& formula = *block.formula;
    for (size_t i = 1; i < sorted.size(); ++i) {
        const ConditionT* a = sorted[i - 1];
        const ConditionT* b = sorted[i];
        if (a->place != b->place)
            continue;
        Literal ya = encode_merged_condition_produced(block, a, group, POLARITY_POSITIVE);
        Literal yb = encode_merged_condition_produced(block, b, group, POLARITY_NEGATIVE);
        formula.clause.clear();
        formula.clause.push_back(ya);
        formula.clause.push_back(yb.negated());
        formula.add_normalised_clause(formula.clause, group);
    }
}

inline void encode_pn_merged_causality(const PnMergedProcess& process, ConfigurationVariables& block, int32_t group)
{
    encode_merged_causality(process, block, group);
}
inline void encode_stg_merged_causality(const StgMergedProcess& process, ConfigurationVariables& block,
                                        int32_t group)
{
    encode_merged_causality(process, block, group);
}
inline void encode_pn_merged_forward_conflicts(const PnMergedProcess& process, ConfigurationVariables& block,
                                               int32_t group)
{
    encode_merged_forward_conflicts(process, block, group);
}
inline void encode_stg_merged_forward_conflicts(const StgMergedProcess& process, ConfigurationVariables& block,
                                                int32_t group)
{
    encode_merged_forward_conflicts(process, block, group);
}
inline void encode_pn_merged_backward_conflicts(const PnMergedProcess& process, ConfigurationVariables& block,
                                                int32_t group)
{
    encode_merged_backward_conflicts(process, block, group);
}
inline void encode_stg_merged_backward_conflicts(const StgMergedProcess& process, ConfigurationVariables& block,
                                                 int32_t group)
{
    encode_merged_backward_conflicts(process, block, group);
}
inline void encode_pn_merged_no_gap(const PnMergedProcess& process, ConfigurationVariables& block, int32_t group)
{
    encode_merged_no_gap(process, block, group);
}
inline void encode_stg_merged_no_gap(const StgMergedProcess& process, ConfigurationVariables& block, int32_t group)
{
    encode_merged_no_gap(process, block, group);
}
