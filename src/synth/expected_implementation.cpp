// Whether the target keeps a correct implementation with `$1` placed as a
// solution says: a SAT check per solution in a formula of its own.
#include <algorithm>

#include "check/conflict_core.h"
#include "encode/prefix_encoding.h"
#include "check/signal_code_constraints.h"
#include "encode/stg_configuration_rules.h"
#include "encode/stg_signal_literals.h"
#include "model/configuration.h"
#include "model/signal_chains.h"
#include "resolve/instance_events.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"
#include "synth/decomposition_task_base.h"
#include "synth/expected_implementation_formula.h"
#include "synth/gate_literal.h"
#include "synth/kept_formula.h"

namespace {

// The new transition of the instance may be pending at C.
Literal instance_literal(const InsertionInstance& instance, const StgPrefix& prefix,
                         ConfigurationVariables& block, SatFormula& formula, int32_t group)
{
    // Trailing dummies are dropped, so the instance already counts as pending before they fire.
    // The maximal events left are enough, since a configuration holding an event holds its causes
    // too.
    std::vector<StgEvent*> sources = insertion_source_events(instance);
    causal_closure(sources);
    remove_maximal_dummy_events(sources);
    LiteralVector operands;
    for (StgEvent* e : maximal_events(sources))
        operands.push_back(block.slot_variable_literal(e));
    // A target that has fired rules the instance out, as the new transition has to come before it;
    // cut-off targets get no literal.
    for (StgEvent* e : insertion_target_events(instance, prefix))
        if (!e->cutoff.is_cutoff())
            operands.push_back(block.slot_variable_literal(e).negated());
    return define_gate(formula, GATE_AND, operands, group);
}

}  // namespace

// Clears a solution's flag when the solver finds a violating configuration and leaves it untouched
// otherwise, so the flag must start out true.
void DecompositionTaskBase::compute_expected_implementation(const InsertionSets& sets)
{
    if (target_signal_ == nullptr || sets.empty())
        return;
    print_verbose(6, [&] {
        return format_message(
            "\n Computing the expected implementation field for\n $1=%s in [%s]=%s",
            function_to_text(subfunction_).c_str(), target_signal_->name.c_str(),
            function_to_text(target_function_).c_str());
    });
    // The checks of one STG share one formula, unless the formula is
    // written out for every solve.
    std::unique_ptr<ExpectedImplementationFormula> fresh;
    const bool shared = kept_answers() && !options().store_cnf_formula;
    if (shared &&
        (expected_formula_ == nullptr ||
         kept_formula_grown(expected_formula_->formula(), expected_formula_->base_variables())))
        expected_formula_ = std::make_unique<ExpectedImplementationFormula>(model(), options());
    if (!shared)
        fresh = std::make_unique<ExpectedImplementationFormula>(model(), options());
    ExpectedImplementationFormula& kept = shared ? *expected_formula_ : *fresh;
    SatFormula& check = kept.formula();
    ConfigurationVariables& block = kept.block();
    // Gates built from the two functions serve every solution of this call, so in a shared formula
    // they get a group that can be deleted at the end.
    const int32_t own = shared ? check.push_clause_group() : GROUP_PERMANENT;

    std::vector<Signal*> s = support_signals_of(target_function_);
    for (Signal* x : support_signals_of(subfunction_))
        s.push_back(x);
    s.push_back(const_cast<Signal*>(target_signal_));
    std::sort(s.begin(), s.end(), signal_support_less);
    s.erase(std::unique(s.begin(), s.end()), s.end());
    // The new signal is not looked up as a value; its place in the map is filled below with the
    // literal of the subfunction.
    s.erase(std::remove(s.begin(), s.end(), &new_signal_), s.end());
    LiteralVector values;
    for (const Signal* x : s)
        values.push_back(kept.value(x));
    const Literal value_x = kept.value(target_signal_);
    const ExpectedImplementationFormula::Target& target = kept.target(target_signal_);
    const Literal next_x = target.next;
    // Must be read after the values and the target are fetched: those stay in the kept formula,
    // while variables made from here on are retired at the end.
    const uint32_t first_own = check.num_variables();
    LiteralVector map = variable_literal_map(s, values);
    Literal g_c = check.bdd_to_literal(subfunction_, map, own);
    // The target function is encoded twice over one map: g_up with $1 at the value its subfunction
    // implies, g_lag with $1 at the opposite value, as before the new transition fires. The entry
    // is overwritten between the two calls.
    const unsigned new_variable = aux_variables_[0].top_index();
    map[new_variable] = g_c;
    Literal g_up = check.bdd_to_literal(target_function_, map, own);
    map[new_variable] = g_c.negated();
    Literal g_lag = check.bdd_to_literal(target_function_, map, own);

    const std::vector<StgEvent*>& x_events = target.events;
    const std::vector<std::vector<StgEvent*>>& x_pasts = target.pasts;
    const LiteralVector& enabled = target.enabled;

    for (const std::unique_ptr<SubfunctionInsertion>& solution : sets) {
        if (run_stopped())
            break;
        if (!solution->is_insertion())
            continue;
        std::vector<InsertionInstance> instances;
        for (const SignalInsertion& r :
             std::get<std::vector<SignalInsertion>>(solution->transformation))
            for (const InsertionInstance& i : insertion_instances(r))
                instances.push_back(i);
        std::sort(instances.begin(), instances.end(), insertion_instance_less);
        const int32_t group = check.question_group();
        LiteralVector p;
        for (const InsertionInstance& i : instances)
            p.push_back(instance_literal(i, model(), block, check, group));
        Literal pending = define_gate(check, GATE_OR, p, group);
        std::vector<std::vector<StgEvent*>> targets;
        for (const InsertionInstance& i : instances)
            targets.push_back(insertion_target_events(i, model()));
        LiteralVector excited;
        for (size_t k = 0; k < x_events.size(); ++k) {
            LiteralVector operands{enabled[k]};
            // An event of the target signal is held back while an instance whose targets precede
            // it is pending. The event's past includes the event itself, so a direct target is
            // covered too.
            for (size_t i = 0; i < instances.size(); ++i)
                if (targets_precede(targets[i], x_pasts[k]))
                    operands.push_back(p[i].negated());
            excited.push_back(define_gate(check, GATE_AND, operands, group));
        }
        Literal exc = define_gate(check, GATE_OR, excited, group);
        // value_x XOR exc is the value the target signal is heading for while $1 lags, so a is
        // true where g_lag disagrees. With value 0, excited, and g_lag 1, the parity is even and a
        // is false.
        Literal a = define_gate(check, GATE_XOR, LiteralVector{value_x, exc, g_lag}, group);
        Literal b = define_gate(check, GATE_XOR, LiteralVector{next_x, g_up}, group);
        Literal a_or_b = define_gate(check, GATE_OR, LiteralVector{a, b}, group);
        Literal violation = define_gate(check, GATE_ITE, LiteralVector{pending, b, a_or_b}, group);
        assert_literal(check, violation, group);
        if (check.solve())
            solution->expected_implementation = false;
        check.renew_question_group();
    }
    // Also reached when the run is stopped, because the loop breaks instead of returning; the
    // shared formula must not carry this call's clauses and variables into the next one.
    if (shared) {
        check.delete_clause_group(own);
        retire_variables_from(check, block, first_own);
    }
}

// Appends to both lists in step, so that pasts[k] is the local configuration of events[k]; neither
// is cleared first.
void DecompositionTaskBase::target_events_with_pasts(std::vector<StgEvent*>& events,
                                                     std::vector<std::vector<StgEvent*>>& pasts)
{
    for (StgEvent* e : model().events)
        if (e->transition->signal == target_signal_) {
            events.push_back(e);
            pasts.push_back(local_configuration(e));
        }
}
