/*
 * Holds one SAT formula in which a configuration of the prefix is encoded once, in the permanent
 * group, and hands out literals over it on demand. The constructor sets up the block, the rules
 * and the signal chains; value() and target() then add their encodings at the first request for a
 * signal and answer later requests from caches indexed by signal.
 */
#include "synth/expected_implementation_formula.h"

#include "check/signal_code_constraints.h"
#include "encode/stg_signal_literals.h"
#include "model/configuration.h"
#include "runtime/options.h"

ExpectedImplementationFormula::ExpectedImplementationFormula(const StgPrefix& prefix,
                                                             const Options& options)
    : prefix_(prefix),
      formula_(options.solver, options.restrict_branching, options.store_cnf_formula)
{
    block_.init_for_stg(prefix_, formula_, options.restrict_branching);
    rules_.enable_no_max_dummies();
    rules_.emit_configuration_constraints(prefix_, block_, GROUP_PERMANENT);
    chains_ = group_events_into_signal_chains(prefix_);
    values_.assign(prefix_.signals.size(), LIT_UNSET);
    targets_.resize(prefix_.signals.size());
    // Taken after the configuration constraints and before the first value or target is encoded,
    // so the count covers none of the variables those add later.
    base_variables_ = formula_.num_variables();
}

Literal ExpectedImplementationFormula::value(const Signal* s)
{
    Literal& v = values_[s->index];
    if (v == LIT_UNSET) {
        LiteralVector one;
        // The half-open index range holds this signal alone, so exactly one literal is expected in
        // the result.
        encode_signal_chain_values(s->index, s->index + 1, prefix_, chains_, block_,
                                   GROUP_PERMANENT, one);
        v = one[0];
    }
    return v;
}

const ExpectedImplementationFormula::Target& ExpectedImplementationFormula::target(const Signal* x)
{
    std::unique_ptr<Target>& t = targets_[x->index];
    if (t == nullptr) {
        t = std::make_unique<Target>();
        t->next = encode_signal_literal_in_configuration(prefix_, block_, x, POLARITY_BOTH,
                                                         GROUP_PERMANENT);
        for (StgEvent* e : prefix_.events)
            if (e->transition->signal == x) {
                // Both lists grow together, so events[i] and pasts[i] belong to the same event.
                t->events.push_back(e);
                t->pasts.push_back(local_configuration(e));
            }
        append_node_literals(t->events.begin(), t->events.end(), t->enabled, GROUP_PERMANENT,
                             POLARITY_BOTH, block_, rules_.dummy_predicate);
    }
    return *t;
}
