// The exploration and exact costs of the Boolean decomposition's relations.
#include "synth/brel_cost_callbacks.h"

#include <cfloat>
#include <cstdio>
#include <vector>

#include "boolean/bdd_handle.h"
#include "logic/bdd_conversions.h"
#include "logic/gate_library.h"
#include "runtime/verbosity.h"
#include "synth/decomposition_helpers.h"
#include "synth/logic_decomposition_task.h"

double* brel_easy_cost(BddManager*, const BddHandle* functions, unsigned count, void* task)
{
    auto& t = *static_cast<LogicDecompositionTask*>(task);
    double cost = 0.0;
    print_verbose(6, "\n EASY_COST:");
    for (unsigned i = 0; i < count; ++i) {
        const BddHandle& h = functions[i];
        print_verbose(6, [&] { return format_message("\nH[%u]=", i) + t.function_to_text(h); });
        // Constants and literals add nothing, so a solution made up of them costs 0 here, although
        // the exact cost refuses constants.
        if (!h.is_constant() && !is_literal(h))
            cost += kxbdd::bdd_node_count(h);
    }
    print_verbose(6, "\neasy cost=%.2f", cost);
    return brel_new_cost(cost);
}

double* brel_exact_cost(BddManager*, const BddHandle* functions, unsigned count, void* task)
{
    // Copied because brel_solution_cost reorders the functions and the solver's array is const.
    std::vector<BddHandle> copy(functions, functions + count);
    return brel_new_cost(
        static_cast<LogicDecompositionTask*>(task)->brel_solution_cost(std::move(copy)));
}

// DBL_MAX refuses a solution; any other new result is also cached, and that cache is what
// collect_boolean_candidates draws on.
double LogicDecompositionTask::brel_solution_cost(std::vector<BddHandle> functions)
{
    for (const BddHandle& f : functions)
        if (f.is_constant())
            return DBL_MAX;
    // Must come before the lookups, which compare the functions in the order set here.
    canonical_pin_order(current_gate_.value(), functions);
    Decomposition candidate =
        make_bool_decomposition(current_signal_, current_literal_count_, false, functions,
                                current_expression_, current_gate_);
    if (candidate_set_.contains(candidate))
        return DBL_MAX;
    auto cached = boolean_decomposition_cache_.find(candidate);
    if (cached != boolean_decomposition_cache_.end())
        return cached->second;

    const BddHandle target = signal_variable(current_signal_);
    double cost = 0.0;
    for (const BddHandle& f : functions) {
        if (is_literal(f)) {
            // A sequential gate may not have its own output signal, in either polarity, wired
            // straight to a pin; other literals are free.
            if (f.top_index() == target.top_index() && library_.is_sequential(*current_gate_))
                return DBL_MAX;
            continue;
        }
        unsigned n = bdd_literal_count(f);
        // Each function must be simpler than the whole equation, but their sum need not be:
        // against 6 literals, functions of 3 and 5 pass with cost 8, while one of 6 is refused.
        if (n >= current_literal_count_)
            return DBL_MAX;
        cost += n;
    }
    boolean_decomposition_cache_.emplace(std::move(candidate), cost);
    return cost;
}
