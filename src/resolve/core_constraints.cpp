// The -R part of the choice: which cores the chosen insertions touch and
// resolve, and the clause that some core is resolved.
#include "boolean/gate.h"
#include "boolean/sat_formula.h"
#include "encode/sums_table.h"
#include "model/configuration.h"
#include "model/stg_check.h"
#include "resolve/step_clock.h"
#include "resolve/choice_constraints.h"
#include "resolve/core_instance_tests.h"
#include "resolve/encoding_cores.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/instance_events.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"

void EncodingResolutionTask::compute_cores()
{
    // The clock charges the time of this step's core search to STEP_CORES until it goes out of
    // scope. The search is also given the signal inserted last, or null before the first
    // insertion; its result goes into cores_, which emit_core_constraints encodes.
    StepClock clock(step_times(), STEP_CORES);
    const std::vector<std::string>& inserted = inserted_signal_names();
    const Signal* last = inserted.empty() ? nullptr : find_signal(model(), inserted.back());
    compute_encoding_cores(mutable_model(), options(), last, cores_);
}

// Returns {a, r}. a is the OR of the candidates that touch the core; r holds when none of those is
// chosen and the parity sum over the flipping candidates is true. So a and r are never true
// together, which the counting in encode_core_resolution builds on.
std::pair<Literal, Literal> EncodingResolutionTask::encode_core_literals(const ConflictCore& core,
                                                                         int32_t group)
{
    const BitVector odd = transition_parity_bits(model(), core.difference);
    const auto& candidates = candidate_insertions();
    LiteralVector touching, flipping;
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        const SignalInsertion& c = *candidates[i];
        // A touching candidate skips the parity test: choosing it makes a true, which already
        // rules out r.
        if (any_insertion_touches_core(model(), insertion_instances(c), core, core)) {
            touching.push_back(candidate_literal(i));
            continue;
        }
        bool parity = false;
        switch (c.kind) {
            case INSERT_BEFORE:
            case INSERT_AFTER:
            case INSERT_CONCURRENT:
                parity = odd.test(c.t->index);
                break;
            case INSERT_GENERAL:
                // No parity is read for this kind, so such a candidate can count as touching but
                // never as flipping.
                break;
        }
        if (parity)
            flipping.push_back(candidate_literal(i));
    }
    const Literal a = define_choice_gate(formula(), GATE_OR, touching, group);
    const Literal sum = parity_sum(flipping);
    const Literal r = define_choice_gate(formula(), GATE_AND, {a.negated(), sum}, group);
    // The gate folded to constant false, so no choice resolves this core without touching it. For
    // a CSC conflict the empty clause makes the group unsatisfiable; a USC-only core instead
    // forbids the touching candidates.
    if (r == LIT_FALSE) {
        if (is_csc_conflict(model(), core.smaller_events, core.larger_events)) {
            report_warning("structurally irreducible CSC conflict: " + core.to_string());
            LiteralVector empty;
            formula().add_normalised_clause(empty, group);
        } else {
            const Literal not_a = a.negated();
            formula().add_unit_clauses(1, &not_a, group, false);
        }
    }
    return {a, r};
}

void EncodingResolutionTask::emit_core_constraints(int32_t group)
{
    core_resolved_literals_.clear();
    core_touched_literals_.clear();
    for (const ConflictCore& core : cores_) {
        const auto [a, r] = encode_core_literals(core, group);
        core_touched_literals_.push_back(a);
        core_resolved_literals_.push_back(r);
    }
    // The clause is built on a copy, so core_resolved_literals_ keeps one entry per core, in the
    // order of cores_ and parallel to core_touched_literals_.
    LiteralVector clause = core_resolved_literals_;
    formula().add_normalised_clause(clause, group);
}
