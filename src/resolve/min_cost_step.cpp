// One minimum-cost step: the choice constraints, the cost as one binary
// number, and the first incumbent (the cheapest reduction with
// use_concurrency_reduction, else a first model).
#include <cstdio>
#include <string>

#include "boolean/bit_vector_encoder.h"
#include "boolean/sat_formula.h"
#include "boolean/sat_time.h"
#include "resolve/resolution_solution.h"
#include "resolve/encoding_cores.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/step_clock.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/options.h"

LiteralVector ResolutionTaskBase::encode_step()
{
    // The constraints leave their sums to the cost terms.
    in_min_cost_loop_ = true;
    {
        StepClock clock(step_times(), STEP_CONSTRAINTS);
        build_mutex_relation();
        emit_constraints(GROUP_PERMANENT);
    }
    StepClock clock(step_times(), STEP_COST_TERMS);
    LiteralVector cost_bits = encode_cost(POLARITY_BOTH);
    // Also the sums that the cost terms asked for.
    sum_literals_.define_sums(GROUP_PERMANENT);
    return cost_bits;
}

void ResolutionTaskBase::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    const bool reductions = options().use_concurrency_reduction;
    if (reductions) {
        StepClock clock(step_times(), STEP_REDUCTIONS);
        record_best_reduction();
    }
    cost_bits = encode_step();
    if (run_stopped())
        return;
    if (reductions && !solutions().empty()) {
        // The reduction is the incumbent that an insertion set must beat.
        const uint64_t bound = solutions().items.back()->total_cost();
        while (cost_bits.size() < nbits(bound))
            cost_bits.push_back(LIT_FALSE);
        cost_value = BitVector(cost_bits.size());
        for (uint32_t i = 0; i < 64 && i < cost_bits.size(); ++i)
            if ((bound >> i) & 1)
                cost_value.set(i);
        return;
    }
    cost_value = BitVector(cost_bits.size());
    first_model_pending_ = true;
    solve_and_record(cost_bits, cost_value);
    first_model_pending_ = false;
}

void ResolutionTaskBase::choose_among_optima(const LiteralVector& optimal_assumptions)
{
    if (solutions().empty() ||
        !static_cast<const ResolutionSolution&>(*solutions().items.back()).is_insertion())
        return;
    // The descent leaves its fixing clauses behind, the last of them
    // possibly unsatisfiable.
    formula().renew_fixing_group();
    // The last solve of the search may have been unsatisfiable: a model of
    // the optima first.
    LiteralVector assumptions = optimal_assumptions;
    if (formula().solve_under(assumptions) != SAT_RESULT_SAT)
        return;
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    std::vector<bool> selected(candidates.size());
    for (uint32_t i = 0; i < candidates.size(); ++i)
        selected[i] = literal_true_in_model(formula(), candidate_literal(i));
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        const Literal chosen = candidate_literal(i);
        assumptions.push_back(chosen.negated());
        if (!selected[i])
            continue;
        const SatResult result = formula().solve_under(assumptions);
        if (result == SAT_RESULT_SAT) {
            for (uint32_t j = i + 1; j < candidates.size(); ++j)
                selected[j] = literal_true_in_model(formula(), candidate_literal(j));
        } else if (result == SAT_RESULT_UNSAT) {
            assumptions.back() = chosen;
        } else {
            return;
        }
    }
    // Every candidate decided: the least selection's model.
    if (formula().solve_under(assumptions) != SAT_RESULT_SAT)
        return;
    solution_list().items.pop_back();
    record_solution();
}

// A small unsatisfiable step can keep the solver for minutes (a 1,790
// variable formula of a 14-event STG: 93 s), while a step that has a model
// finds its first one in a few propagations per literal.
bool ResolutionTaskBase::solve_within_effort_bound()
{
    SatFormula& f = formula();
    if (f.solver_is_zchaff)
        return f.solve();
    const int64_t budget =
        kFirstModelEffort * static_cast<int64_t>(f.num_literals()) + kFirstModelEffortBase;
    bool satisfiable = false;
    if (f.solve_within(budget, satisfiable))
        return satisfiable;
    if (!run_stopped())
        report_warning("no transformation was found within the search's effort bound (" +
                       std::to_string(budget) + " propagations)");
    return false;
}

bool ResolutionTaskBase::solve_for_search()
{
    const uint64_t start = read_performance_counter();
    const bool satisfiable =
        first_model_pending_ ? solve_within_effort_bound() : SatProblem::solve_for_search();
    step_times_.record_search_solve(read_performance_counter() - start, satisfiable);
    return satisfiable;
}

void ResolutionTaskBase::count_search_solve(uint64_t ticks, bool satisfiable)
{
    step_times_.record_search_solve(ticks, satisfiable);
}

void EncodingResolutionTask::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    if (!cores_to_resolve())
        return;
    if (progress_.stalled_at(cores_.size(), kCoreSearchLimit)) {
        const std::string steps = std::to_string(CoreProgress::kStalledSteps);
        if (progress_.at_limit())
            report_warning("no step of the last " + steps +
                           " has chosen a transformation that leaves fewer than " +
                           std::to_string(progress_.least_left()) +
                           " conflicts; the resolution stopped");
        else
            report_warning("no step of the last " + steps + " has left fewer than " +
                           std::to_string(progress_.least()) +
                           " conflict cores; the resolution stopped");
        return;
    }
    ResolutionTaskBase::min_cost_step(cost_bits, cost_value);
}
