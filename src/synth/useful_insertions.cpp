// The candidates worth offering to the insertion search: not pending with
// an excitation of the target in a state where its function depends on the
// new signal, and triggered only by support signals the sub-function is
// sensitive to.
#include <algorithm>
#include <memory>
#include <functional>
#include <optional>

#include "model/configuration.h"
#include "model/stg_transition_utils.h"
#include "boolean/bdd_operations.h"
#include "check/conflict_core.h"
#include "resolve/instance_events.h"
#include "resolve/transformation_text.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"
#include "synth/decomposition_task_base.h"
#include "synth/compatibility_formula.h"
#include "synth/gate_literal.h"
#include "synth/kept_formula.h"
#include "synth/synthesis_task.h"

namespace {

// The filters mark a rejected candidate with null instead of erasing it, so that index lists and
// parallel arrays stay aligned while they run. This removes the marks afterwards and keeps the
// order of the rest.
void drop_nulls(std::vector<SignalInsertion*>& list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

}  // namespace

// True when the local configuration of e holds a target event of the instance. An instance without
// targets precedes nothing, and the early return saves building the configuration.
bool instance_precedes_event(const InsertionInstance& instance, StgEvent* e, StgPrefix& prefix)
{
    std::vector<StgEvent*> targets = insertion_target_events(instance, prefix);
    if (targets.empty())
        return false;
    return targets_precede(targets, local_configuration(e));
}

// Walks two sorted lists, so targets and past have to be in the same order; one shared event is
// enough.
bool targets_precede(const std::vector<StgEvent*>& targets, const std::vector<StgEvent*>& past)
{
    return sorted_nodes_intersect(past.begin(), past.end(), targets.begin(), targets.end());
}

// The binary search needs support_signals_ sorted by signal_support_less, and code that replaces
// the list for a while has to sort it the same way. An empty event list counts as within the
// support.
bool DecompositionTaskBase::sources_within_support(const std::vector<StgEvent*>& events) const
{
    return std::all_of(events.begin(), events.end(), [this](const StgEvent* e) {
        return std::binary_search(support_signals_.begin(), support_signals_.end(),
                                  e->transition->signal, signal_support_less);
    });
}

// Dummy followers are first replaced by their successors, so the signals compared are those found
// behind the dummies. The empty case is tested apart because all_of on an empty list would answer
// true.
bool DecompositionTaskBase::targets_only_signal(const SignalInsertion& insertion) const
{
    TransitionList followers = insertion_visit_b(insertion);
    replace_dummy_transitions_by_successors(followers);
    if (followers.empty())
        return false;
    return std::all_of(followers.begin(), followers.end(),
                       [this](const StgTransition* t) { return t->signal == target_signal_; });
}

// One instance with a source outside the support is enough. Dummy sources give way to their
// predecessors before the maximal events are taken, since the replacement can bring in events that
// lie in the past of others.
bool DecompositionTaskBase::triggered_outside_support(const SignalInsertion& insertion)
{
    for (const InsertionInstance& instance : insertion_instances(insertion)) {
        std::vector<StgEvent*> sources = insertion_source_events(instance);
        replace_dummy_events_by_predecessors(sources);
        if (!sources_within_support(maximal_events(sources)))
            return true;
    }
    return false;
}

// Builds a literal that holds where some support signal triggers the insertion while the
// sub-function is not sensitive to that signal. LIT_TRUE and LIT_UNSET are verdicts reached
// without a solve, and the caller rejects the candidate on either. derivatives[k] has to belong to
// support_signals_[k]. Gates made before an early return stay in the group, which the caller
// renews in any case.
Literal DecompositionTaskBase::incompatibility_literal(const SignalInsertion& insertion,
                                                       const LiteralVector& derivatives,
                                                       ConfigurationVariables& block, int32_t group)
{
    if (triggered_outside_support(insertion))
        return LIT_TRUE;
    LiteralVector alternatives;
    for (size_t k = 0; k < support_signals_.size(); ++k) {
        Literal t = trigger_literal(support_signals_[k], insertion, block, group);
        if (t == LIT_UNSET)
            return LIT_UNSET;
        // One term per support signal: the signal triggers the insertion and the derivative for it
        // is false. The OR below asks for at least one such signal.
        alternatives.push_back(define_gate(*block.formula, GATE_AND,
                                           LiteralVector{t, derivatives[k].negated()}, group));
    }
    return define_gate(*block.formula, GATE_OR, alternatives, group);
}

void DecompositionTaskBase::compute_useful_insertions()
{
    set_useful_candidates(useful_insertions());
}

// Runs the filters from cheap to costly: the structural test on the followers, then the
// concurrency question, then the compatibility question. Rejected entries stay as nulls through
// the first two, because candidate_concurrent_signals_ is indexed by the position in the candidate
// list.
std::vector<SignalInsertion*> DecompositionTaskBase::useful_insertions()
{
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    std::vector<SignalInsertion*> useful(candidates.begin(), candidates.end());
    if (local_only_)
        for (SignalInsertion*& r : useful)
            if (!targets_only_signal(*r))
                r = nullptr;
    // Also true for an empty candidate list, so the steps below start with at least one candidate
    // left.
    if (std::all_of(useful.begin(), useful.end(), [](const auto* r) { return r == nullptr; })) {
        // The formula holds the search of the general insertions, as the
        // search leaves it.
        if (general_groups_kept_)
            last_fired_groups(false);
        return {};
    }
    if (target_signal_ != nullptr) {
        // The candidates with an event of the target concurrent to an
        // instance.
        std::vector<size_t> tested;
        // Positions in useful, not pointers. Candidates left out of this list pass the concurrency
        // phase without a solve.
        for (size_t k = 0; k < useful.size(); ++k) {
            // Position k refers to the same candidate in both lists, which holds as long as no
            // null has been dropped. A candidate beyond the end of the stored lists counts as
            // having no concurrent signal.
            const std::vector<Signal*>& concurrent = k < candidate_concurrent_signals_.size()
                                                         ? candidate_concurrent_signals_[k]
                                                         : std::vector<Signal*>{};
            if (useful[k] != nullptr && std::binary_search(concurrent.begin(), concurrent.end(),
                                                           target_signal_, signal_support_less))
                tested.push_back(k);
        }
        // Both tests are the same here, so the filter repeats the work just when kept verdicts
        // replaced some of the solves.
        filter_with_kept_verdicts(
            useful, tested,
            [this](const SignalInsertion& r) {
                return question_memo_.concurrent(target_signal_, target_function_, r);
            },
            &DecompositionTaskBase::test_concurrency, &DecompositionTaskBase::test_concurrency);
    }
    // Positions shift here, so candidate_concurrent_signals_ no longer matches useful; the index
    // list below is made for the shortened list.
    drop_nulls(useful);
    // In a stopped run the list may still hold candidates that were not tested.
    if (useful.empty() || run_stopped())
        return useful;
    std::vector<size_t> all(useful.size());
    for (size_t k = 0; k < all.size(); ++k)
        all[k] = k;
    // The kept formula replaces the task's own one just when answers are kept and the CNF is not
    // to be stored. The last argument stays the test in the task's formula, for the case where no
    // candidate survives.
    filter_with_kept_verdicts(
        useful, all,
        [this](const SignalInsertion& r) { return question_memo_.incompatible(subfunction_, r); },
        kept_answers() && !options().store_cnf_formula
            ? &DecompositionTaskBase::test_compatibility_in_kept_formula
            : &DecompositionTaskBase::test_compatibility,
        &DecompositionTaskBase::test_compatibility);
    drop_nulls(useful);
    print_verbose(5, [&] {
        std::string text = "\nUseful insertions:\n ";
        for (size_t i = 0; i < useful.size(); ++i) {
            if (i)
                text += "\n ";
            text += insertion_text(*useful[i]);
        }
        return format_message("%s", text.c_str());
    });
    return useful;
}

// Splits the tested positions into those with a kept verdict and those to be solved. A verdict of
// true means reject. The entries of useful at the tested positions must not be null, as they are
// dereferenced here and in the tests.
void DecompositionTaskBase::filter_with_kept_verdicts(
    std::vector<SignalInsertion*>& useful, const std::vector<size_t>& tested,
    const std::function<std::optional<bool>(const SignalInsertion&)>& kept, FilterTest test,
    FilterTest in_task_formula)
{
    // Copied before any entry is set to null, so that the repeated test below finds the candidates
    // as they came in.
    const std::vector<SignalInsertion*> before = useful;
    std::vector<size_t> solved;
    for (size_t k : tested) {
        std::optional<bool> verdict = kept_answers() ? kept(*useful[k]) : std::nullopt;
        if (!verdict)
            solved.push_back(k);
        else if (*verdict)
            useful[k] = nullptr;
    }
    if (!solved.empty())
        (this->*test)(useful, solved);
    // A question that keeps no candidate leaves the task's formula as the
    // last test it computed built it (the solver statistics show it): when
    // kept verdicts or another formula stood in for that test's solves,
    // the test is made again for the formula alone.
    const bool none_left =
        std::all_of(useful.begin(), useful.end(), [](const auto* r) { return r == nullptr; });
    // True when the test ran in the task's formula over the full list. With five tested positions
    // and two kept verdicts, three are solved and this is false; if no candidate is left, the test
    // then runs again over all five.
    const bool built = test == in_task_formula && !solved.empty() && solved.size() == tested.size();
    if (none_left && !built) {
        // The repeated test writes its rejections into this copy, which is then discarded; the
        // result in useful stands.
        std::vector<SignalInsertion*> again = before;
        (this->*in_task_formula)(again, tested);
    }
}

// Rejects a candidate if some configuration has an instance pending while the target is excited
// and its function depends on the new signal. The state conditions are asserted once for all
// candidates; what belongs to one candidate goes into the question group and is taken back before
// the next.
void DecompositionTaskBase::test_concurrency(std::vector<SignalInsertion*>& useful,
                                             const std::vector<size_t>& tested)
{
    // Only dummy signals count as dummy in this phase.
    std::vector<Signal*> saved = support_signals_;
    // The member list is replaced by all non-dummy signals for the length of this method, and
    // sorted because lookups in it are binary searches. The saved list has to be put back at the
    // end.
    support_signals_.assign(model().signals.begin(),
                            model().signals.begin() + model().dummies_begin);
    std::sort(support_signals_.begin(), support_signals_.end(), signal_support_less);
    ConfigurationVariables& block = reset_first_block();
    // The derivative is taken with respect to the new signal, so that signal is removed from the
    // variables the derivative ranges over.
    std::vector<Signal*> s = support_signals_of(target_function_);
    s.erase(std::remove(s.begin(), s.end(), &new_signal_), s.end());
    LiteralVector codes = signal_code_literals(s, block, GROUP_PERMANENT);
    assert_literal(formula(),
                   derivative_literal(target_function_, &new_signal_, s, codes, GROUP_PERMANENT),
                   GROUP_PERMANENT);
    // Together with the derivative above this limits the solutions to states where the target is
    // excited and sensitive to the new signal. Being permanent, both conditions hold for all the
    // questions that follow.
    assert_literal(formula(), signal_excited_literal(target_signal_, block, GROUP_PERMANENT),
                   GROUP_PERMANENT);
    // State of the literal tables before the first question. It is restored after each one, so
    // that a literal defined in a question's group is not reused once that group is gone.
    const std::vector<std::vector<LiteralSlot>> phase_a_tables = block.slot_tables;
    // The target's events with their local configurations, the same for
    // every candidate.
    std::vector<StgEvent*> x_events;
    std::vector<std::vector<StgEvent*>> x_pasts;
    target_events_with_pasts(x_events, x_pasts);
    for (size_t k : tested) {
        if (run_stopped())
            break;
        SignalInsertion* r = useful[k];
        int32_t group = formula().question_group();
        LiteralVector pending;
        for (const InsertionInstance& instance : insertion_instances(*r)) {
            // An instance is pending when its source events have all fired and none of its targets
            // or extra nodes has. Cut-off events are skipped, so they put no condition on the
            // configuration.
            LiteralVector operands;
            for (StgEvent* e : insertion_source_events(instance))
                operands.push_back(block.slot_variable_literal(e));
            const std::vector<StgEvent*> targets = insertion_target_events(instance, model());
            for (const auto& list : {targets, insertion_extra_nodes(instance)})
                for (StgEvent* e : list)
                    if (!e->cutoff.is_cutoff())
                        operands.push_back(block.slot_variable_literal(e).negated());
            // A target event with one of the instance's targets in its past must not be enabled,
            // so the excitation has to come from an event that the insertion does not precede.
            for (size_t x = 0; x < x_events.size() && !targets.empty(); ++x)
                if (targets_precede(targets, x_pasts[x]))
                    operands.push_back(event_enabled_literal(x_events[x], block, group).negated());
            pending.push_back(define_gate(formula(), GATE_AND, operands, group));
        }
        // At least one instance has to be pending. A solution is a state that rules the candidate
        // out, so a satisfiable answer means rejection.
        formula().add_normalised_clause(pending, group);
        const bool concurrent = formula().solve();
        // A stopped run's answer is not a verdict.
        if (!run_stopped())
            question_memo_.set_concurrent(target_signal_, target_function_, *r, concurrent);
        if (concurrent) {
            print_verbose(6, [&] {
                return format_message("\n Insertion %s is concurrent with %s in a sensitive state",
                                      insertion_text(*r).c_str(), target_signal_->name.c_str());
            });
            useful[k] = nullptr;
        }
        // The group goes first, then the tables return to the snapshot, which holds no literal of
        // that group.
        formula().renew_question_group();
        restore_literal_tables(block, phase_a_tables);
    }
    // A stopped run leaves the loop by break, not by return, so the support signals are restored
    // in that case too.
    support_signals_ = saved;
}

// Works in the task's own formula. The derivatives go into the permanent group and no variables
// are retired, unlike in the kept formula, which has to return to its base after a call.
void DecompositionTaskBase::test_compatibility(std::vector<SignalInsertion*>& useful,
                                               const std::vector<size_t>& tested)
{
    ConfigurationVariables& block = reset_first_block();
    LiteralVector codes = signal_code_literals(support_signals_, block, GROUP_PERMANENT);
    compatibility_tests(useful, tested, block, codes, GROUP_PERMANENT, false);
}

// Keeps one formula per set of support signals, holding the configuration constraints and the
// signal codes. A call adds its derivatives and questions on top and removes them again, so later
// calls with the same support skip the encoding.
void DecompositionTaskBase::test_compatibility_in_kept_formula(
    std::vector<SignalInsertion*>& useful, const std::vector<size_t>& tested)
{
    // A reference into the map: a support seen for the first time gives a null entry, which is
    // filled in place below.
    std::unique_ptr<CompatibilityFormula>& kept = compatibility_formulas_[support_signals_];
    if (kept == nullptr || kept_formula_grown(kept->formula, kept->base_variables)) {
        kept =
            std::make_unique<CompatibilityFormula>(options().solver, options().restrict_branching);
        kept->block.init_for_stg(model(), kept->formula, options().restrict_branching);
        emit_configuration(kept->block, GROUP_PERMANENT);
        kept->codes = signal_code_literals(support_signals_, kept->block, GROUP_PERMANENT);
        // Taken after the configuration and the codes are emitted, so it counts the whole
        // permanent part; the growth test above measures against it.
        kept->base_variables = kept->formula.num_variables();
    }
    SatFormula& formula = kept->formula;
    // Variables numbered from here on belong to this call. The number has to be read before the
    // derivatives are built.
    const uint32_t first = formula.num_variables();
    const int32_t own = formula.push_clause_group();
    compatibility_tests(useful, tested, kept->block, kept->codes, own, true);
    // The clauses of this call go before the variables they mention are retired.
    formula.delete_clause_group(own);
    retire_variables_from(formula, kept->block, first);
}

// Common part of both compatibility tests; the caller chooses the formula through the block, the
// group that holds the derivatives, and whether variables are retired. The derivatives are built
// once, in the order of support_signals_, and shared by all candidates.
void DecompositionTaskBase::compatibility_tests(std::vector<SignalInsertion*>& useful,
                                                const std::vector<size_t>& tested,
                                                ConfigurationVariables& block,
                                                const LiteralVector& codes,
                                                int32_t derivative_group, bool retire)
{
    SatFormula& formula = *block.formula;
    LiteralVector derivatives;
    for (const Signal* s : support_signals_)
        derivatives.push_back(derivative_literal(subfunction_, s, support_signals_, codes,
                                                 derivative_group, formula));
    // Taken after the derivatives are built; restoring it drops just the table entries added by a
    // candidate.
    const std::vector<std::vector<LiteralSlot>> saved = block.slot_tables;
    for (size_t k : tested) {
        if (run_stopped())
            break;
        SignalInsertion* r = useful[k];
        const uint32_t first = formula.num_variables();
        int32_t group = formula.question_group();
        Literal l = incompatibility_literal(*r, derivatives, block, group);
        // Three outcomes need no solve: LIT_UNSET and LIT_TRUE reject, LIT_FALSE accepts.
        // Otherwise the literal is asserted, and a solution is a state that shows the
        // incompatibility.
        bool incompatible = l == LIT_UNSET || l == LIT_TRUE;
        if (!incompatible && l != LIT_FALSE) {
            assert_literal(formula, l, group);
            incompatible = formula.solve();
        }
        // The answer of an interrupted solve must not enter the memo, where later calls would take
        // it as a verdict.
        if (!run_stopped())
            question_memo_.set_incompatible(subfunction_, *r, incompatible);
        if (incompatible) {
            print_verbose(6, [&] {
                return format_message("\n Insertion %s is incompatible",
                                      insertion_text(*r).c_str());
            });
            useful[k] = nullptr;
        }
        // Needed even without a solve, because building the literal may already have added gates
        // to the group.
        formula.renew_question_group();
        restore_literal_tables(block, saved);
        // Frees the variables of this candidate alone; those of the derivatives were numbered
        // earlier and are still in use.
        if (retire)
            retire_variables_from(formula, block, first);
    }
}
