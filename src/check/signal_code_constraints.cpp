/*
 * Turns the demand that one signal's next state differs between two configurations into two unit
 * clauses. Each literal is first sought in the block's slot table, and is built from signal chains
 * and per-signal events when the slot does not answer the wanted polarity. The task-based
 * functions take those chains and events from the task, while the prefix-based one derives them
 * itself on a slot miss.
 */
#include "check/signal_code_constraints.h"

#include "boolean/sat_formula.h"
#include "check/code_conflict_problem.h"
#include "encode/configuration_variables.h"
#include "encode/stg_signal_literals.h"
#include "model/configuration.h"
#include "model/signal_chains.h"

namespace {

Literal signal_state_literal(const SignalChains& chains,
                             const std::vector<std::vector<StgEvent*>>& events,
                             ConfigurationVariables& block, const Signal* signal, int32_t polarity,
                             int32_t group)
{
    const std::function<bool(const StgEvent*)> predicate = [](const StgEvent* e) {
        return event_is_dummy(e);
    };
    return encode_signal_state_literal(signal, chains, events[signal->index], block, group,
                                       polarity, predicate);
}

// The literal from the slot when it answers the polarity, else from the
// task's chains and events, made once per task.
Literal task_signal_literal(CodeConflictProblem& task, ConfigurationVariables& block,
                            const Signal* signal, int32_t polarity, int32_t group)
{
    const LiteralSlot& slot = block.slot_tables[SLOT_SIGNAL_NEXT_STATE][signal->index];
    if (slot.usable_for(polarity))
        return slot.literal;
    return signal_state_literal(task.prefix_signal_chains(), task.prefix_signal_events(), block,
                                signal, polarity, group);
}

}  // namespace

Literal encode_signal_literal_in_configuration(const StgPrefix& prefix,
                                               ConfigurationVariables& block, const Signal* signal,
                                               int32_t polarity, int32_t group)
{
    const LiteralSlot& slot = block.slot_tables[SLOT_SIGNAL_NEXT_STATE][signal->index];
    if (slot.usable_for(polarity))
        return slot.literal;
    // Both groupings are asked for again on each slot miss, so a caller with many signals does
    // better with the task overload.
    return signal_state_literal(group_events_into_signal_chains(prefix),
                                events_by_signal(prefix, true), block, signal, polarity, group);
}

Literal encode_signal_literal_in_configuration(CodeConflictProblem& task,
                                               ConfigurationVariables& block, const Signal* signal,
                                               int32_t polarity, int32_t group)
{
    return task_signal_literal(task, block, signal, polarity, group);
}

void encode_signal_code_constraints(CodeConflictProblem& task, SatFormula& formula,
                                    ConfigurationVariables& first_block,
                                    ConfigurationVariables& second_block, int32_t group)
{
    const Signal* signal = task.model().signals[static_cast<uint32_t>(task.current_item())];
    // The first literal is only asserted false and the second only asserted true, so one polarity
    // each is enough. Swapping the asserted values means swapping the polarities too.
    Literal first = task_signal_literal(task, first_block, signal, POLARITY_NEGATIVE, group);
    Literal second = task_signal_literal(task, second_block, signal, POLARITY_POSITIVE, group);
    // The last argument negates: true adds the clause "not first", false adds second as it stands.
    formula.add_unit_clauses(1, &first, group, true);
    formula.add_unit_clauses(1, &second, group, false);
}
