/*
 * Builds the two-configuration question: equal codes, optionally the inclusion relation, and a
 * difference between the configurations. The constructor settles the options first, since
 * emit_constraints branches on them. Method 1 encodes the difference over all items inside
 * emit_constraints, whereas the item rounds emit the common constraints once and then swap one
 * item's difference at a time. Slot tables remember literals already made, so they must be rolled
 * back whenever the clauses of a round are dropped. For the rounds, start_item_rounds comes after
 * emit_constraints and before the first begin_item_round(bool).
 */
#include "check/code_conflict_problem.h"

#include <cassert>
#include <cstdio>
#include <utility>

#include "boolean/sat_formula.h"
#include "encode/stg_signal_literals.h"
#include "model/configuration.h"
#include "runtime/messages.h"
#include "runtime/options.h"

namespace {

// Runs while the base class is still being built, so it asks the prefix directly and uses no
// member. An explicit 0 or 1 for inclusion passes through unchanged.
Options code_conflict_options(const StgPrefix& prefix, Options options)
{
    if (options.inclusion_constraints == -1)
        options.inclusion_constraints = prefix_is_conflict_free(prefix) ? 1 : 0;
    if (options.method == 0)
        options.method = 2;
    return options;
}

}  // namespace

CodeConflictProblem::CodeConflictProblem(StgPrefix& prefix, const Options& options)
    : StgCodeProblem(prefix, code_conflict_options(prefix, options))
{
    // `options` here is the caller's unresolved parameter, not the accessor: the resolved copy no
    // longer holds -1, so testing it would never print the message.
    if (options.inclusion_constraints == -1 && prefix_conflict_free())
        fputs(kConflictFreeMessage, stdout);
}

CodeConflictProblem::~CodeConflictProblem() = default;

bool CodeConflictProblem::relation_warns() const
{
    return options().inclusion_constraints == 1 && !prefix_conflict_free();
}

void CodeConflictProblem::emit_constraints(int32_t group)
{
    // Adds two blocks to an empty list and none on a repeated call, which reuses the existing
    // ones.
    while (configurations().size() < 2)
        add_configuration_variables();
    emit_configuration(configurations()[0], group);
    emit_configuration(configurations()[1], group);
    encode_code_equality(group);
    if (options().inclusion_constraints == 1) {
        // The exchange clears the flag as it reads it, so a warning already given suppresses only
        // the next one.
        if (!prefix_conflict_free() && !std::exchange(relation_warning_given_, false))
            report_warning(
                "+l is valid only for (dynamically) conflict-free nets; the result may be incorrect");
        encode_code_relation(0, 1, group);
    }
    if (method() == 1)
        encode_all_items_difference(group);
    // Cores go to the blocking group whatever `group` is, so that they do not depend on the group
    // of the constraints.
    readd_cores(formula().blocking_group());
}

void CodeConflictProblem::encode_code_equality(int32_t group)
{
    const uint32_t signals = model().dummies_begin;
    LiteralVector code0, code1;
    encode_signal_range_codes(0, signals, model(), configurations()[0], configurations()[1], group,
                              code0, code1);
    // The two vectors run parallel: entry i of each belongs to the same signal, and its
    // equivalence forces equal values.
    for (uint32_t i = 0; i < code0.size(); ++i)
        formula().add_equivalence(code0[i], code1[i], group);
}

CodeConflictProblem::SlotSnapshot CodeConflictProblem::snapshot_slot_tables() const
{
    SlotSnapshot snapshot;
    snapshot.reserve(configurations().size());
    for (const ConfigurationVariables& block : configurations())
        snapshot.push_back(block.slot_tables);
    return snapshot;
}

void CodeConflictProblem::restore_slot_tables(const SlotSnapshot& snapshot)
{
    for (size_t k = 0; k < snapshot.size() && k < configurations().size(); ++k)
        configurations()[k].slot_tables = snapshot[k];
}

int32_t CodeConflictProblem::begin_item_round(bool first_round, const SlotSnapshot& snapshot)
{
    if (!first_round) {
        // A slot kept from the previous round would let the next item reuse a literal whose
        // defining clauses went with the old group.
        formula().renew_question_group();
        restore_slot_tables(snapshot);
    }
    return formula().question_group();
}

void CodeConflictProblem::start_item_rounds()
{
#ifndef NDEBUG
    item_snapshot_ = snapshot_slot_tables();
#endif
    for (ConfigurationVariables& block : configurations())
        block.start_slot_journal();
}

namespace {

// Compares literal and polarity only, and only blocks present on both sides. Called just from an
// assertion, hence maybe_unused.
[[maybe_unused]] bool same_slot_tables(const CodeConflictProblem::SlotSnapshot& snapshot,
                                       const std::vector<ConfigurationVariables>& blocks)
{
    for (size_t k = 0; k < snapshot.size() && k < blocks.size(); ++k) {
        const auto& tables = blocks[k].slot_tables;
        if (tables.size() != snapshot[k].size())
            return false;
        for (size_t t = 0; t < tables.size(); ++t) {
            if (tables[t].size() != snapshot[k][t].size())
                return false;
            for (size_t i = 0; i < tables[t].size(); ++i)
                if (tables[t][i].literal != snapshot[k][t][i].literal ||
                    tables[t][i].polarity != snapshot[k][t][i].polarity)
                    return false;
        }
    }
    return true;
}

}  // namespace

int32_t CodeConflictProblem::begin_item_round(bool first_round)
{
    if (!first_round) {
        formula().renew_question_group();
        // Undoes only journalled writes, so a write that bypasses the journal survives into the
        // next round; the assertion catches this in debug builds.
        for (ConfigurationVariables& block : configurations())
            block.undo_slot_writes();
        assert(same_slot_tables(item_snapshot_, configurations()) &&
               "a slot was written past its journal");
    }
    return formula().question_group();
}

void CodeConflictProblem::add_core_traces(Solution& solution, const ConflictCore& core)
{
    for (const EventSet* set : {&core.smaller_events, &core.larger_events}) {
        Trace trace;
        for (const StgEvent* e : *set)
            trace.push_back(trace_step(e));
        solution.traces.push_back(std::move(trace));
    }
}

Signal* CodeConflictProblem::first_signal_differing_in(SlotTable table)
{
    const auto& slots0 = configurations()[0].slot_tables[table];
    const auto& slots1 = configurations()[1].slot_tables[table];
    for (uint32_t s = model().outputs_begin; s < model().dummies_begin; ++s) {
        // A signal without a literal in both blocks, or with an undefined model value, proves no
        // difference and is passed over.
        if (slots0[s].literal == LIT_UNSET || slots1[s].literal == LIT_UNSET)
            continue;
        SatValue v0 = formula().model_literal_value(slots0[s].literal);
        SatValue v1 = formula().model_literal_value(slots1[s].literal);
        if (v0 != SAT_VALUE_UNDEFINED && v1 != SAT_VALUE_UNDEFINED && v0 != v1)
            return model().signals[s];
    }
    return nullptr;
}

const SignalChains& CodeConflictProblem::prefix_signal_chains()
{
    // A flag rather than an emptiness test, so an empty result is also computed only once.
    if (!signal_chains_made_) {
        signal_chains_ = group_events_into_signal_chains(model());
        signal_chains_made_ = true;
    }
    return signal_chains_;
}

const std::vector<std::vector<StgEvent*>>& CodeConflictProblem::prefix_signal_events()
{
    if (!signal_events_made_) {
        signal_events_ = events_by_signal(model(), true);
        signal_events_made_ = true;
    }
    return signal_events_;
}

void CodeConflictProblem::forget_prefix_signal_caches()
{
    signal_chains_ = SignalChains();
    signal_events_.clear();
    signal_chains_made_ = false;
    signal_events_made_ = false;
}

bool CodeConflictProblem::solve_item_instance(int32_t item)
{
    emit_constraints(GROUP_PERMANENT);
    // Must precede encode_item_difference, which reads the current item. As the clauses are
    // permanent, a second call would require both items' differences together.
    current_item_ = item;
    encode_item_difference(GROUP_PERMANENT);
    return formula().solve();
}
