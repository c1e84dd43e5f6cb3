/*
 * Builds the clauses that confine a block to configurations of a merged process, with one template
 * behind both the Petri-net and the STG entry point; cycles come last, through a generator that
 * the rules object keeps between calls.
 */
#include "encode/merged_encoding.h"

namespace {

template <class Process>
void encode_merged_configuration(MergedConfigurationRules& rules, const Process& process,
                                 ConfigurationVariables& block, int32_t group)
{
    encode_causality(process, block, group);
    encode_forward_conflicts(process, block, group);
    if (rules.backward_conflict_constraints)
        encode_merged_backward_conflicts(process, block, group);
    encode_merged_no_gap(process, block, group);
    // Made from the process of the first call and reused for later blocks, so one rules object has
    // to stay with one process.
    if (!rules.generator)
        rules.generator = std::make_unique<OrderedCycleConstraintGenerator>(process);
    rules.generator->build_graph(block, group);
    // While these clauses are held back, a solution of the formula may still contain a cycle.
    if (!rules.incremental_acyclic_constraint)
        rules.generator->add_constraints_for_all_sccs();
}

}  // namespace

void encode_pn_merged_configuration(MergedConfigurationRules& rules, const PnMergedProcess& process,
                                    ConfigurationVariables& block, int32_t group)
{
    encode_merged_configuration(rules, process, block, group);
}

void encode_stg_merged_configuration(MergedConfigurationRules& rules,
                                     const StgMergedProcess& process, ConfigurationVariables& block,
                                     int32_t group)
{
    encode_merged_configuration(rules, process, block, group);
}
