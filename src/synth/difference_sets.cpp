// The difference sets of one signal function: the minimal sets of signals
// on which two states that the function must tell apart differ.
#include <memory>
#include <utility>
#include <vector>

#include "boolean/bdd_operations.h"

#include "boolean/sat_formula.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "synth/minimal_difference_search.h"
#include "synth/reachable_codes.h"
#include "synth/symbolic_difference_search.h"
#include "synth/synthesis_task.h"

using kxbdd::BddHandle;

CubeList SynthesisTask::enumerate_difference_sets()
{
    return difference_sets(true);
}

CubeList SynthesisTask::difference_sets_for_supports()
{
    // The supports come out the same from any part of the sets that makes
    // them, so the set answers from the first function it is made for; where
    // parts of the net run independently, from the first function on, also
    // while the collectors still enumerate their codes: there the solver's
    // questions about two configurations alike on a few signals take long
    // (each such pair must agree on every other part as well). Formulas that
    // are written out or warn with each encoding are kept for as long as
    // the collectors' are.
    const ReachableCodes* reachable = reachable_codes();
    if (!reachable && !formula().store_cnf_formula && !relation_warns() && net_runs_in_parts())
        reachable = reachable_set();
    if (reachable)
        return symbolic_difference_sets(*reachable);
    return difference_sets(false);
}

bool SynthesisTask::net_runs_in_parts()
{
    if (!parts_known_) {
        runs_in_parts_ = runs_in_parts(model());
        parts_known_ = true;
    }
    return runs_in_parts_;
}

CubeList SynthesisTask::symbolic_difference_sets(const ReachableCodes& reachable)
{
    // The two sides the solver's configurations take for the function.
    const StateSets& sets = current_state_sets(reachable);
    const bool set = function_kind_ == FUNCTION_SET;
    const BddHandle implied_one = kxbdd::bdd_or(sets.er_plus, sets.qr_plus);
    const BddHandle implied_zero = kxbdd::bdd_or(sets.er_minus, sets.qr_minus);
    BddHandle first = implied_zero;
    BddHandle second = implied_one;
    if (synthesis_type() == SynthesisType::kGeneralisedC) {
        first = set ? sets.er_plus : sets.er_minus;
        second = set ? implied_zero : implied_one;
    } else if (synthesis_type() == SynthesisType::kStandardC) {
        first = set ? sets.er_plus : sets.er_minus;
        second = kxbdd::bdd_and(reachable.part_states(model().signals[current_signal_]),
                                kxbdd::bdd_not(first));
    }
    const uint32_t n = model().dummies_begin;
    std::vector<unsigned> variables(n);
    for (uint32_t s = 0; s < n; ++s)
        variables[s] = reachable.variable(model().signals[s]);
    std::vector<bool> alike(n, false);
    for (const Signal* trigger : current_triggers())
        alike[trigger->index] = true;
    const Signal* own = model().signals[current_signal_];
    SymbolicDifferenceSearch search(reachable.part_codes(first, own),
                                    reachable.part_codes(second, own), std::move(variables),
                                    std::move(alike));
    return checked_difference_sets(search.run_for_supports());
}

CubeList SynthesisTask::checked_difference_sets(CubeList differences)
{
    if (differences.size() == 1 && cube_is_all_dont_care(differences.cubes[0])) {
        report_error(csc_conflict_message(model().signals[current_signal_]->name));
        return CubeList(0);
    }
    return differences;
}

CubeList SynthesisTask::difference_sets(bool all)
{
    // The configurations and their codes are the same for every function:
    // they are encoded once, in the formula of a task of their own, and
    // each function's constraints and blocking clauses go to the groups
    // renewed for it. A formula written out for each solve, or one whose
    // code relation warns with each encoding, is made afresh for each
    // function in this task's formula.
    if (formula().store_cnf_formula || relation_warns())
        return search_difference_sets(false, all);
    if (!difference_task_)
        difference_task_.reset(new SynthesisTask(*this, Unreported{}));
    difference_task_->set_near_proof_variables(near_proof_variables_);
    difference_task_->select_function(current_signal_, function_kind_);
    return difference_task_->search_difference_sets(true, all);
}

bool SynthesisTask::encode_difference_formula(bool shared)
{
    if (!shared || !difference_encoded_) {
        formula().reset();
        while (configurations().size() < 2)
            add_configuration_variables();
        for (ConfigurationVariables& block : configurations())
            block.init_for_stg(model(), formula(), false);
        emit_constraints(GROUP_PERMANENT);
        if (run_stopped())
            return false;
        if (shared) {
            for (ConfigurationVariables& block : configurations())
                block.start_slot_journal();
            difference_encoded_ = true;
        }
    } else {
        formula().renew_blocking_group();
        formula().renew_question_group();
        formula().renew_fixing_group();
        for (ConfigurationVariables& block : configurations())
            block.undo_slot_writes();
    }
    encode_signal_code_constraints(formula().question_group());
    return !run_stopped();
}

DifferenceLiterals SynthesisTask::difference_literals() const
{
    return DifferenceLiterals{equality_literals_, first_values_, second_values_,
                              configurations()[0].slot_tables[SLOT_EVENT],
                              configurations()[1].slot_tables[SLOT_EVENT]};
}

CubeList SynthesisTask::search_difference_sets(bool shared, bool all)
{
    if (!encode_difference_formula(shared))
        return CubeList(model().dummies_begin);
    MinimalDifferenceSearch search(formula(), difference_literals(), near_proof_variables_);
    const bool share_events = !formula().store_cnf_formula && function_kind_ != FUNCTION_NEXT_STATE;
    CubeList differences =
        all ? search.run(current_signal_, current_triggers(), signal_events_, share_events)
            : search.run_for_supports(current_signal_, current_triggers(), signal_events_,
                                      share_events);
    if (run_stopped())
        return CubeList(model().dummies_begin);
    return checked_difference_sets(std::move(differences));
}

bool SynthesisTask::difference_sets_shown(const CubeList& sets)
{
    // Only the shared formula, which reports nothing of its own.
    if (formula().store_cnf_formula || relation_warns())
        return false;
    if (!difference_task_)
        difference_task_.reset(new SynthesisTask(*this, Unreported{}));
    difference_task_->set_near_proof_variables(near_proof_variables_);
    difference_task_->select_function(current_signal_, function_kind_);
    SynthesisTask& shared = *difference_task_;
    if (!shared.encode_difference_formula(true))
        return false;
    MinimalDifferenceSearch search(shared.formula(), shared.difference_literals(),
                                   near_proof_variables_);
    return search.shows_each(current_signal_, current_triggers(), signal_events_, sets) &&
           !run_stopped();
}
