#pragma once
// The deadlock constraints of a merged process: method 1 (no event, cut-off
// events included, is enabled at the final cut), method 2 (no transition of
// the net is enabled at the final marking).
#include <cstdint>

#include "encode/deadlock_encoding.h"
#include "encode/merged_encoding.h"

// Method 1.
template <class Process>
void encode_merged_deadlock_using_cutoffs(const Process& process, ConfigurationVariables& block,
                                          int32_t group)
{
    SatFormula& formula = *block.formula;
    BitVector dominated = dominated_deadlock_events(process);
    LiteralVector clause;
    for (const auto* e : process.events) {
        if (dominated.test(e->index))
            continue;
        clause.clear();
        for (const auto* c : e->preset)
            clause.push_back(
                encode_condition_in_final_cut(block, c, group, POLARITY_NEGATIVE).negated());
        formula.add_normalised_clause(clause, group);
    }
}

// Method 2. No sole-consumer clauses for merged processes.
template <class Process>
void encode_merged_deadlock_ignoring_cutoffs(const Process& process, ConfigurationVariables& block,
                                             int32_t group)
{
    encode_no_transition_enabled(process, block, group, merged_conditions_by_place(process, false),
                                 [&block, group](const auto* place, const auto& conditions) {
                                     return encode_place_marked(place, conditions, block, group,
                                                                POLARITY_NEGATIVE);
                                 });
}
