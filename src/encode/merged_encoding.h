#pragma once
// Configurations of a merged process (Petri-net or STG) as literals and
// clauses of one configuration block: causality, forward and backward
// conflicts, no-gap clauses between the conditions of a place in depth
// order, acyclicity (cycle_constraints.h), and the produced literal of a
// condition, on which the causality clauses and the in-cut, enabled and
// place literals of prefix_encoding.h build. Cut-off events never get a
// causality or conflict clause.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/cycle_constraints.h"
#include "encode/prefix_encoding.h"
#include "model/bit_vector.h"
#include "model/conditions_by_place.h"
#include "model/merged_process.h"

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
void encode_stg_merged_configuration(MergedConfigurationRules& rules,
                                     const StgMergedProcess& process, ConfigurationVariables& block,
                                     int32_t group);

// Orders conditions by place index, then occurrence depth.
template <class ConditionT>
bool condition_place_depth_less(const ConditionT* a, const ConditionT* b)
{
    if (a->place->index != b->place->index)
        return a->place->index < b->place->index;
    return a->depth < b->depth;
}

// SLOT_CONDITION_PRODUCED: true for an initial condition, else the OR of
// the non-cut-off producers' event literals, with polarity p. The in-cut,
// enabled and place literals and the causality clauses of prefix_encoding.h
// build on it.
template <class TransitionT>
Literal encode_condition_produced(ConfigurationVariables& block,
                                  const BasicMpCondition<TransitionT>* c, int32_t group, int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_CONDITION_PRODUCED][c->index];
    if (slot.usable_for(p))
        return slot.literal;
    block.note_slot_write(SLOT_CONDITION_PRODUCED, c->index);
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

template <class Process>
BitVector merged_redundant_backward_conflicts(const Process& process)
{
    return configuration_detail::redundant_conflicts(
        process, [](const auto* c) -> const auto& { return c->producers; },
        [](const auto* e) -> const auto& { return e->postset; });
}

// At most one non-cut-off producer of each condition is in the block.
template <class Process>
void encode_merged_backward_conflicts(const Process& process, ConfigurationVariables& block,
                                      int32_t group)
{
    configuration_detail::encode_at_most_one_user(
        process, block, group, merged_redundant_backward_conflicts(process),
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
        Literal ya = encode_condition_produced(block, a, group, POLARITY_POSITIVE);
        Literal yb = encode_condition_produced(block, b, group, POLARITY_NEGATIVE);
        formula.clause.clear();
        formula.clause.push_back(ya);
        formula.clause.push_back(yb.negated());
        formula.add_normalised_clause(formula.clause, group);
    }
}

inline void encode_pn_merged_causality(const PnMergedProcess& process,
                                       ConfigurationVariables& block, int32_t group)
{
    encode_causality(process, block, group);
}
inline void encode_stg_merged_causality(const StgMergedProcess& process,
                                        ConfigurationVariables& block, int32_t group)
{
    encode_causality(process, block, group);
}
inline void encode_pn_merged_forward_conflicts(const PnMergedProcess& process,
                                               ConfigurationVariables& block, int32_t group)
{
    encode_forward_conflicts(process, block, group);
}
inline void encode_stg_merged_forward_conflicts(const StgMergedProcess& process,
                                                ConfigurationVariables& block, int32_t group)
{
    encode_forward_conflicts(process, block, group);
}
inline void encode_pn_merged_backward_conflicts(const PnMergedProcess& process,
                                                ConfigurationVariables& block, int32_t group)
{
    encode_merged_backward_conflicts(process, block, group);
}
inline void encode_stg_merged_backward_conflicts(const StgMergedProcess& process,
                                                 ConfigurationVariables& block, int32_t group)
{
    encode_merged_backward_conflicts(process, block, group);
}
inline void encode_pn_merged_no_gap(const PnMergedProcess& process, ConfigurationVariables& block,
                                    int32_t group)
{
    encode_merged_no_gap(process, block, group);
}
inline void encode_stg_merged_no_gap(const StgMergedProcess& process, ConfigurationVariables& block,
                                     int32_t group)
{
    encode_merged_no_gap(process, block, group);
}
